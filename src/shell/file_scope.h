// The file scope of the text-file commands: paths that a dialog returned during this run.
// Empty at start, never stored. Guarded by a lock: dialogs add, file commands check.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::shell {

// The absolute path with "." and ".." segments resolved and repeated slashes folded, or
// nothing for a relative path or one holding a NUL byte.
std::optional<std::string> normalize_path(std::string_view path);

// "forbidden path: PATH".
std::string forbidden_path_message(std::string_view path);

// Which file a path led to: device and inode, links followed.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the scope knows of a path it allows.
struct ScopeEntry {
  // Picked as a file: `identity` is the file it led to then (none when it did not exist), and
  // `link` tells whether the path itself was a symbolic link. A path below a picked folder
  // has neither: any file there is in scope.
  bool picked_file = false;
  std::optional<FileIdentity> identity;
  bool link = false;

  // Whether the file now at the path, reached through links, may be used as the picked one.
  bool admits(const std::optional<FileIdentity>& now) const {
    return !picked_file || (identity && now == identity);
  }
};

class FileScope {
 public:
  // Records the file that the path leads to now, so that a later swap is noticed.
  void allow_file(std::string_view path);
  // Direct contents ("DIR/*"), or everything below ("DIR/**") when recursive.
  void allow_directory(std::string_view path, bool recursive);
  bool allows(std::string_view path) const;
  std::optional<ScopeEntry> find(std::string_view path) const;
  // After a write that put a new file at a picked path.
  void record_written(std::string_view path, FileIdentity identity);

 private:
  struct Directory {
    std::string path;
    bool recursive = false;
  };
  mutable std::mutex mutex_;
  std::map<std::string, ScopeEntry> files_;
  std::vector<Directory> directories_;
};

}  // namespace quorvel::shell
