// plugin:path: path texts and the user's folders by the XDG rules (through GLib).
#include "commands/arguments.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/plugins/path_rules.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// A null from GLib becomes the empty text, which is how UserFolders marks a folder that is not
// set; a std::string must not be built from a null pointer.
std::string text(const gchar* value) { return value != nullptr ? value : ""; }

std::string special(GUserDirectory which) { return text(g_get_user_special_dir(which)); }

// A relative value counts as not set, as the XDG rules ask: "/run/user/1000" is taken, "run" gives
// "".
std::string env_path(const char* name) {
  const gchar* value = g_getenv(name);
  return value != nullptr && g_path_is_absolute(value) ? value : "";
}

// The link's text is copied before it is freed. When the link cannot be read, GLib returns null
// and the path is empty, which base_directory later reports as no resource folder.
std::string executable_path() {
  gchar* link = g_file_read_link("/proc/self/exe", nullptr);
  std::string path = text(link);
  g_free(link);
  return path;
}

// GLib keeps ownership of the texts copied here, so none is freed. The runtime folder is read from
// the environment because g_get_user_runtime_dir would put the cache folder in place of an unset
// one, and an unset folder has to stay empty.
paths::UserFolders user_folders() {
  paths::UserFolders folders;
  folders.home = text(g_get_home_dir());
  folders.data = text(g_get_user_data_dir());
  folders.config = text(g_get_user_config_dir());
  folders.cache = text(g_get_user_cache_dir());
  folders.runtime = env_path("XDG_RUNTIME_DIR");
  folders.temp = text(g_get_tmp_dir());
  folders.bin_home = env_path("XDG_BIN_HOME");
  folders.music = special(G_USER_DIRECTORY_MUSIC);
  folders.documents = special(G_USER_DIRECTORY_DOCUMENTS);
  folders.download = special(G_USER_DIRECTORY_DOWNLOAD);
  folders.pictures = special(G_USER_DIRECTORY_PICTURES);
  folders.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  folders.videos = special(G_USER_DIRECTORY_VIDEOS);
  folders.desktop = special(G_USER_DIRECTORY_DESKTOP);
  folders.templates = special(G_USER_DIRECTORY_TEMPLATES);
  folders.executable = executable_path();
  return folders;
}

// A list of strings under `key`; rejects with the framework's argument text.
bool string_list_arg(const Json& args, const char* key, std::string_view command,
                     commands::Resolver& resolve, std::vector<std::string>& out) {
  // The find also misses when `args` is not an object, so such arguments are refused here like a
  // missing key.
  auto found = args.find(key);
  if (found == args.end() || !found->is_array()) {
    answer_error(resolve,
                 commands::invalid_args_message(command, key, "expected a list of strings"));
    // False means that the command has been answered; the caller must return without answering
    // again.
    return false;
  }
  // When a later item is refused, the earlier ones are already in `out`; join and resolve_paths
  // drop their list then. An empty list passes.
  for (const Json& item : *found) {
    if (!item.is_string()) {
      answer_error(resolve,
                   commands::invalid_args_message(command, key, "expected a list of strings"));
      return false;
    }
    out.push_back(item.get<std::string>());
  }
  return true;
}

// Absence is what rejects, not emptiness: dirname of "notes.txt" is "", and that is a proper
// answer.
void answer_path(commands::Resolver& resolve, const std::optional<std::string>& path,
                 const char* missing) {
  if (path) {
    answer_json(resolve, *path);
  } else {
    answer_error(resolve, missing);
  }
}

void basename(Shell&, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:path|basename", resolve);
  if (path == nullptr) return;
  std::optional<std::string> ext;
  if (!optional_string_arg(args, "ext", "plugin:path|basename", resolve, ext)) return;
  answer_path(resolve, paths::basename(*path, ext), "path does not have a basename");
}

void dirname(Shell&, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:path|dirname", resolve);
  if (path == nullptr) return;
  answer_path(resolve, paths::dirname(*path), "path does not have a parent");
}

void extname(Shell&, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:path|extname", resolve);
  if (path == nullptr) return;
  answer_path(resolve, paths::extname(*path), "path does not have an extension");
}

void is_absolute(Shell&, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:path|is_absolute", resolve);
  if (path == nullptr) return;
  answer_json(resolve, paths::is_absolute(*path));
}

void normalize(Shell&, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:path|normalize", resolve);
  if (path == nullptr) return;
  answer_json(resolve, paths::normalize(*path));
}

void join(Shell&, const Json& args, commands::Resolver& resolve) {
  std::vector<std::string> parts;
  if (!string_list_arg(args, "paths", "plugin:path|join", resolve, parts)) return;
  answer_json(resolve, paths::join(parts));
}

void resolve_paths(Shell&, const Json& args, commands::Resolver& resolve) {
  std::vector<std::string> parts;
  if (!string_list_arg(args, "paths", "plugin:path|resolve", resolve, parts)) return;
  // A relative list starts from the process's current directory at the time of the call: "a",
  // "../b" in /home/u gives "/home/u/b". GLib hands over a copy, and paths::resolve sees it
  // through a view, so it is freed only after the result is built.
  gchar* cwd = g_get_current_dir();
  std::string resolved = paths::resolve(parts, cwd);
  g_free(cwd);
  answer_json(resolve, resolved);
}

void resolve_directory(Shell& shell, const Json& args, commands::Resolver& resolve) {
  constexpr std::string_view command = "plugin:path|resolve_directory";
  auto number = args.find("directory");
  std::optional<paths::BaseDirectory> directory;
  // A number with a fraction part, even 6.0, is not an integer to the JSON library and leaves
  // `directory` unset.
  if (number != args.end() && number->is_number_integer()) {
    // An unsigned number too large for long long turns negative in this conversion, so it is
    // refused with the other numbers below 1.
    directory = paths::base_directory_from(number->get<long long>());
  }
  if (!directory) {
    answer_error(resolve, commands::invalid_args_message(command, "directory",
                                                         "expected a folder number from 1 to 23"));
    return;
  }
  std::optional<std::string> path;
  if (!optional_string_arg(args, "path", command, resolve, path)) return;
  std::optional<std::string> folder =
      paths::base_directory(*directory, user_folders(), shell.context.config.identifier,
                            shell.context.package_info.package_name);
  if (!folder) {
    answer_error(resolve, paths::unknown_path_message());
    return;
  }
  // The folder alone is answered as it is spelled, while a joined path is also normalized. An
  // absolute `path` does not start over: "/home/u/Music" with "/a.ogg" gives
  // "/home/u/Music/a.ogg".
  answer_json(resolve, path ? paths::join({*folder, *path}) : *folder);
}

}  // namespace

// Each handler repeats its key for the argument messages, so a renamed command has to change in
// both places.
std::vector<PluginCommand> path_commands() {
  return {
      {"plugin:path|basename", basename},     {"plugin:path|dirname", dirname},
      {"plugin:path|extname", extname},       {"plugin:path|is_absolute", is_absolute},
      {"plugin:path|normalize", normalize},   {"plugin:path|join", join},
      {"plugin:path|resolve", resolve_paths}, {"plugin:path|resolve_directory", resolve_directory}};
}

}  // namespace quorvel::shell
