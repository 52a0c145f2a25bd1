/*
 * Reserves a name on disk by running the search of free_download_name with a callback that creates
 * the file, and gives the reservation back while that file is still empty.
 */
#include "shell/download_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/download_names.h"

namespace quorvel::shell {
namespace {

bool entry_exists(const std::string& path) {
  struct stat info;
  // An lstat error other than ENOENT counts as an existing entry, so a name that cannot be checked
  // is passed over.
  return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

}  // namespace

DownloadClaim claim_download_name(const std::string& folder, std::string_view name) {
  std::string error;
  std::string claimed = free_download_name(name, [&](const std::string& candidate) {
    const std::string path = folder + "/" + candidate;
    if (entry_exists(path + std::string(kIntermediateSuffix))) return true;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return false;
    }
    if (errno == EEXIST) return true;
    // Returning false ends the search although nothing was made; error must therefore be tested
    // before claimed, which then holds the failed candidate.
    error = std::string(std::strerror(errno)) + ": " + path;
    return false;
  });
  if (!error.empty()) return {{}, error};
  if (claimed.empty()) return {{}, "下载文件夹中同名文件过多"};
  return {claimed, {}};
}

void release_download_claim(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
    unlink(path.c_str());
}

}  // namespace quorvel::shell
