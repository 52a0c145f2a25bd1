#include "file_scope.h"

namespace quorvel::shell {

std::optional<std::string> normalize_path(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    std::string_view part = path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
    if (part == "..") {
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
  std::lock_guard<std::mutex> lock(mutex_);
  files_.insert(*normal);
}

void FileScope::allow_directory(std::string_view path, bool recursive) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return;
  std::lock_guard<std::mutex> lock(mutex_);
  directories_.push_back({*normal, recursive});
}

bool FileScope::allows(std::string_view path) const {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (files_.count(*normal) != 0) return true;
  for (const Directory& dir : directories_) {
    std::string prefix = dir.path == "/" ? "/" : dir.path + "/";
    if (normal->size() <= prefix.size() || !normal->starts_with(prefix)) continue;
    if (dir.recursive) return true;
    if (normal->find('/', prefix.size()) == std::string::npos) return true;
  }
  return false;
}

}  // namespace quorvel::shell
