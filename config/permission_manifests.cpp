/*
 * Builds the permission manifests from one built-in list of plug-in commands. Each command becomes
 * an "allow-" permission, and the default commands of a plug-in are also gathered into its
 * "default" set. The "core" manifest owns no commands; its own "default" set points at the default
 * sets of the "core:" manifests, so granting "core:default" reaches them all. The result is a
 * fresh map on each call, keyed by manifest name.
 */
#include "permission_manifests.h"

#include <utility>

namespace quorvel::config {
namespace {

// One row of the source list. The manifest name is what a capability writes, the plug-in name is
// what ends up in the command key: "core:window" and "window" lead to "plugin:window|close". A
// command belongs in one of the two lists, as each listing creates a permission.
struct PluginCommands {
  const char* manifest;
  const char* plugin;
  std::vector<std::string> default_commands;  // covered by the manifest's default set
  std::vector<std::string> other_commands;    // own permissions outside the default set
};

// An empty first list means the manifest gets no "default" set, as for dialog and fs, whose
// commands must be granted one by one. Moving a command from the second list to the first widens
// what "core:default" grants for a core plug-in.
std::vector<PluginCommands> plugin_commands() {
  return {
      {"core:app",
       "app",
       {"bundle_type", "framework_version", "identifier", "name", "register_listener",
        "remove_listener", "supports_multiple_windows", "version"},
       {}},
      {"core:event", "event", {"emit", "emit_to", "listen", "unlisten"}, {}},
      {"core:image", "image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
      {"core:menu",
       "menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"},
       {}},
      {"core:path",
       "path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"},
       {}},
      {"core:resources", "resources", {"close"}, {}},
      {"core:tray",
       "tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"},
       {}},
      {"core:webview",
       "webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
       {"create_webview", "set_webview_size", "set_webview_position"}},
      {"core:window",
       "window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"},
       {"close", "minimize", "toggle_maximize", "unmaximize", "start_dragging", "set_size",
        "set_min_size", "set_max_size", "set_fullscreen", "set_title", "set_position", "create",
        "hide", "show", "maximize", "set_decorations", "set_always_on_top"}},
      {"dialog", "dialog", {}, {"open", "save", "message", "ask", "confirm"}},
      {"fs",
       "fs",
       {},
       {"read_text_file", "write_text_file", "read_file", "write_file", "read_dir", "mkdir",
        "remove", "exists"}},
  };
}

}  // namespace

// "start_dragging" gives "allow-start-dragging". The change can't be undone from the name alone,
// which is why a permission stores its command separately.
std::string allow_permission_name(const std::string& command) {
  std::string name = "allow-" + command;
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

PermissionManifests framework_manifests() {
  PermissionManifests manifests;
  // The "default" set has to exist from the start, because the loop below adds to it as sets[0].
  PermissionManifest core{"core", "", {}, {{"default", {}}}};
  for (PluginCommands& plugin : plugin_commands()) {
    PermissionManifest manifest{plugin.manifest, plugin.plugin, {}, {}};
    PermissionSet defaults{"default", {}};
    for (const std::string& command : plugin.default_commands) {
      manifest.permissions.push_back({allow_permission_name(command), {command}});
      defaults.members.push_back(allow_permission_name(command));
    }
    for (const std::string& command : plugin.other_commands) {
      manifest.permissions.push_back({allow_permission_name(command), {command}});
    }
    // Without default commands no set is added, so naming "dialog:default" in a capability is an
    // unknown permission rather than an empty grant.
    if (!defaults.members.empty()) {
      manifest.sets.push_back(std::move(defaults));
      if (manifest.name.starts_with("core:")) {
        // The full identifier is needed here: a member without a colon would be looked up inside
        // "core" itself, which has no permissions.
        core.sets[0].members.push_back(manifest.name + ":default");
      }
    }
    // The key is built before the value takes over the manifest, since a pair initialises its
    // first member before its second.
    manifests.emplace(manifest.name, std::move(manifest));
  }
  manifests.emplace(core.name, std::move(core));
  return manifests;
}

}  // namespace quorvel::config
