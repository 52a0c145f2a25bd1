// The path texts of plugin:path, without I/O. The name queries follow the component rules of
// the framework (trailing separators and "." segments ignored; a root or ".." has no name),
// join, normalize and resolve follow the POSIX rules of the page's usual path module.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::shell::paths {

// The last component, with `ext` cut off its end when it ends with it; none for "", "/", "..".
std::optional<std::string> basename(std::string_view path, std::optional<std::string_view> ext);
// Everything before the last component ("" for a single relative name); none for "" and "/".
std::optional<std::string> dirname(std::string_view path);
// What follows the last dot of the name, without the dot; none without a dot or for ".name".
std::optional<std::string> extname(std::string_view path);
bool is_absolute(std::string_view path);

// "." and ".." resolved, repeated separators folded, a trailing separator kept; "" is ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/" and normalized; no parts is ".".
std::string join(const std::vector<std::string>& parts);
// The parts applied from `cwd` on, each absolute part starting over; no trailing separator.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);

// The folders of the page's path API, by the numbers the page sends.
enum class BaseDirectory {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
};
std::optional<BaseDirectory> base_directory_from(long long number);

// The user's folders as the XDG rules give them; an empty text is a folder that is not set.
struct UserFolders {
  std::string home;
  std::string data;     // XDG_DATA_HOME, else ~/.local/share
  std::string config;   // XDG_CONFIG_HOME, else ~/.config
  std::string cache;    // XDG_CACHE_HOME, else ~/.cache
  std::string runtime;  // XDG_RUNTIME_DIR
  std::string temp;
  std::string bin_home;  // XDG_BIN_HOME
  std::string music, documents, download, pictures, public_share, videos, desktop, templates;
  std::string executable;  // the running program's file
};

// The folder, or none when the user has no such folder.
std::optional<std::string> base_directory(BaseDirectory directory, const UserFolders& folders,
                                          std::string_view identifier,
                                          std::string_view package_name);

// "unknown path".
std::string unknown_path_message();

}  // namespace quorvel::shell::paths
