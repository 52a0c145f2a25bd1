/*
 * Reads and writes whole text files, but only at paths that a FileScope has an entry for. Both
 * directions normalise the path, look up its entry and compare the device and inode of an existing
 * file with that entry before any content passes. A write fills a temporary file and renames it
 * over the destination, so the file gets a new identity, which is recorded for a picked file.
 * Failures come back as error answers.
 */
#include "shell/text_files.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "commands/json_write.h"

namespace quorvel::shell {
namespace {

std::string io_failure(const char* what, std::string_view path, int error) {
  return std::string("failed to ") + what + " file at path: " + std::string(path) +
         " with error: " + g_strerror(error);
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// write may take only part of the bytes: if 4 of 10 go out, the next round offers the remaining 6.
// On false, errno is that of the failed write.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `contents` to a new file beside `destination` and renames it into place. An existing
// file keeps its mode, and its owner where the process may set it.
int replace_file(const std::string& destination, std::string_view contents,
                 const struct stat* existing, FileIdentity& written) {
  gchar* folder = g_path_get_dirname(destination.c_str());
  gchar* base = g_path_get_basename(destination.c_str());
  // For /a/b.txt this gives /a/.b.txt.XXXXXX. The same folder keeps the rename within one file
  // system, where it can replace the file in one step.
  std::string temp = std::string(folder) + "/." + base + ".XXXXXX";
  g_free(folder);
  g_free(base);
  Descriptor file(g_mkstemp_full(temp.data(), O_RDWR | O_CLOEXEC, 0666));
  if (file.fd < 0) return errno;
  int error = 0;
  struct stat info {};
  if (existing != nullptr) {
    if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
      // Best effort: only a privileged process may give a file away.
      if (fchown(file.fd, existing->st_uid, existing->st_gid) != 0) {
        (void)!fchown(file.fd, static_cast<uid_t>(-1), existing->st_gid);
      }
    }
    // Comes after the owner change, because fchown can clear the set-user-ID and set-group-ID
    // bits.
    if (fchmod(file.fd, existing->st_mode & 07777) != 0) error = errno;
  }
  // From here each step runs only while error is 0, so the first failure is the one returned and
  // the destination stays untouched.
  if (error == 0 && !write_all(file.fd, contents)) error = errno;
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (error == 0 && fsync(file.fd) != 0) error = errno;
  if (error == 0 && fstat(file.fd, &info) != 0) error = errno;
  if (error == 0 && rename(temp.c_str(), destination.c_str()) != 0) error = errno;
  if (error != 0) {
    g_unlink(temp.c_str());
    return error;
  }
  written = identity_of(info);
  return 0;
}

}  // namespace

commands::Answer read_text_file(const FileScope& scope, std::string_view path) {
  std::optional<std::string> normal = normalize_path(path);
  std::optional<ScopeEntry> entry = normal ? scope.find(*normal) : std::nullopt;
  if (!entry) return commands::Answer::error(forbidden_path_message(path));
  // Non-blocking, so that a pipe put in the file's place cannot hold the caller.
  Descriptor file(open(normal->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.fd < 0) return commands::Answer::error(io_failure("read", path, errno));
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return commands::Answer::error(io_failure("read", path, errno));
  // The file opened must be the one that was picked, not one swapped in since.
  if (!entry->admits(identity_of(info)))
    return commands::Answer::error(forbidden_path_message(path));
  std::string text;
  // The size is only a hint for the allocation; the loop reads to the end of the file, even if it
  // has grown since.
  if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return commands::Answer::error(io_failure("read", path, errno));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Also refuses text with a NUL byte, which g_utf8_validate_len counts as invalid.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    return commands::Answer::error("file is not valid UTF-8 text: " + std::string(path));
  }
  return commands::Answer::value(commands::json_string(text));
}

commands::Answer write_text_file(FileScope& scope, std::string_view path,
                                 std::string_view contents) {
  std::optional<std::string> normal = normalize_path(path);
  std::optional<ScopeEntry> entry = normal ? scope.find(*normal) : std::nullopt;
  if (!entry) return commands::Answer::error(forbidden_path_message(path));
  std::string destination = *normal;
  struct stat existing {};
  // lstat, so that a link shows up as a link and not as its target.
  bool exists = lstat(normal->c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) {
    // A link that was picked as such is written through to its target, as editors do.
    if (entry->picked_file && !entry->link)
      return commands::Answer::error(forbidden_path_message(path));
    // Renaming onto the link itself would replace it with a regular file. A dangling link fails
    // here, since realpath needs an existing target.
    char* target = realpath(normal->c_str(), nullptr);
    if (target == nullptr) return commands::Answer::error(io_failure("write", path, errno));
    destination = target;
    std::free(target);
    exists = stat(destination.c_str(), &existing) == 0;
  }
  // After a link this checks the target's identity. A destination that does not exist yet has none
  // to compare.
  if (exists && !entry->admits(identity_of(existing))) {
    return commands::Answer::error(forbidden_path_message(path));
  }
  FileIdentity written;
  if (int error = replace_file(destination, contents, exists ? &existing : nullptr, written)) {
    return commands::Answer::error(io_failure("write", path, error));
  }
  // Kept under the path that was looked up, even when a link led elsewhere. Without it the entry
  // would still hold the identity of the replaced file.
  if (entry->picked_file) scope.record_written(*normal, written);
  return commands::Answer::null();
}

}  // namespace quorvel::shell
