/*
 * Decides which paths the text-file commands may touch. Every path is first brought to one normal
 * form, so that picking and checking compare the same text, and one that has no such form is
 * neither added nor allowed. Picked files carry the identity they had when picked, while picked
 * folders are matched by prefix. One mutex guards both collections.
 */
#include "shell/file_scope.h"

#include <sys/stat.h>

namespace quorvel::shell {

std::optional<std::string> normalize_path(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    std::string_view part =
        path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
    if (part == "..") {
      // At the root there is nothing to pop, so "/../a" gives "/a", and "/a/b/../c" gives "/a/c".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string forbidden_path_message(std::string_view path) {
  return "forbidden path: " + std::string(path);
}

void FileScope::allow_file(std::string_view path) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return;
  ScopeEntry entry;
  entry.picked_file = true;
  struct stat info {};
  // lstat looks at the path itself and stat at what it leads to. If stat fails, identity stays
  // empty, and admits() then refuses the entry until record_written fills it.
  if (lstat(normal->c_str(), &info) == 0) entry.link = S_ISLNK(info.st_mode);
  if (stat(normal->c_str(), &info) == 0) entry.identity = FileIdentity{info.st_dev, info.st_ino};
  std::lock_guard<std::mutex> lock(mutex_);
  files_[*normal] = entry;
}

void FileScope::record_written(std::string_view path, FileIdentity identity) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(*normal);
  if (it != files_.end()) it->second.identity = identity;
}

void FileScope::allow_directory(std::string_view path, bool recursive) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return;
  std::lock_guard<std::mutex> lock(mutex_);
  directories_.push_back({*normal, recursive});
}

bool FileScope::allows(std::string_view path) const { return find(path).has_value(); }

std::optional<ScopeEntry> FileScope::find(std::string_view path) const {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  // A picked file comes before any folder, so its identity check still holds when its folder was
  // picked too.
  if (auto it = files_.find(*normal); it != files_.end()) return it->second;
  for (const Directory& dir : directories_) {
    // The closing slash keeps "/a/bc" out of a picked "/a/b".
    std::string prefix = dir.path == "/" ? "/" : dir.path + "/";
    if (normal->size() <= prefix.size() || !normal->starts_with(prefix)) continue;
    // Under a non-recursive "/a", "/a/b" passes, but "/a/b/c" has a further slash after the prefix
    // and does not.
    if (dir.recursive || normal->find('/', prefix.size()) == std::string::npos) return ScopeEntry{};
  }
  return std::nullopt;
}

}  // namespace quorvel::shell
