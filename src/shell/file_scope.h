// The file scope of the text-file commands: paths that a dialog returned during this run.
// Empty at start, never stored. Guarded by a lock: dialogs add, file commands check.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::shell {

// The absolute path with "." and ".." segments resolved and repeated slashes folded, or
// nothing for a relative path or one holding a NUL byte.
std::optional<std::string> normalize_path(std::string_view path);

// "forbidden path: PATH".
std::string forbidden_path_message(std::string_view path);

class FileScope {
 public:
  void allow_file(std::string_view path);
  // Direct contents ("DIR/*"), or everything below ("DIR/**") when recursive.
  void allow_directory(std::string_view path, bool recursive);
  bool allows(std::string_view path) const;

 private:
  struct Directory {
    std::string path;
    bool recursive = false;
  };
  mutable std::mutex mutex_;
  std::set<std::string> files_;
  std::vector<Directory> directories_;
};

}  // namespace quorvel::shell
