#include "shell/plugins/picked_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorvel::shell {
namespace {

PickedFileBytes failed(std::string reason) {
  PickedFileBytes result;
  result.failure = std::move(reason);
  return result;
}

PickedFileBytes outcome(PickedFileBytes::Outcome kind) {
  PickedFileBytes result;
  result.outcome = kind;
  return result;
}

PickedFileBytes read_open_file(int fd, const ScopeEntry& entry, std::size_t max_bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return failed(g_strerror(errno));
  // The file opened must be the one that was picked, not one swapped in since.
  if (!entry.admits(FileIdentity{info.st_dev, info.st_ino})) {
    return outcome(PickedFileBytes::Outcome::Forbidden);
  }
  if (!S_ISREG(info.st_mode)) return failed("not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    return outcome(PickedFileBytes::Outcome::TooLarge);
  }
  PickedFileBytes result;
  // One byte more than the bound tells a file that grew past it since.
  result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t size = 0;
  for (;;) {
    if (size == result.bytes.size()) {
      if (size > max_bytes) return outcome(PickedFileBytes::Outcome::TooLarge);
      result.bytes.resize(std::min(size * 2, max_bytes + 1));
    }
    const ssize_t n = read(fd, result.bytes.data() + size, result.bytes.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(g_strerror(errno));
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > max_bytes) return outcome(PickedFileBytes::Outcome::TooLarge);
  result.bytes.resize(size);
  result.outcome = PickedFileBytes::Outcome::Read;
  return result;
}

}  // namespace

PickedFileBytes read_picked_file(const std::string& normal, const ScopeEntry& entry,
                                 std::size_t max_bytes) {
  // Non-blocking, so that a pipe put in the file's place cannot hold the reader.
  const int fd = open(normal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(g_strerror(errno));
  PickedFileBytes result = read_open_file(fd, entry, max_bytes);
  close(fd);
  return result;
}

}  // namespace quorvel::shell
