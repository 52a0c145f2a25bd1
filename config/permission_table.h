// PermissionTable: which plug-in commands the page may send, per window and origin.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glob_pattern.h"
#include "permission_manifests.h"

namespace quorvel::config {

struct AccessEntry {
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  bool local = true;  // granted to the application's own pages only
  std::optional<std::string> scope;
};

struct ScopeLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct PermissionTable {
  std::map<std::string, std::vector<AccessEntry>> allowed;  // "plugin:NAME|CMD", byte order
  std::map<std::string, std::vector<AccessEntry>> denied;
  std::map<std::string, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists> global_scopes;
  bool check_app_commands = false;
};

// The capability of the window `main`: windows, local pages, the permission identifiers.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool local = true;
  std::vector<std::string> permissions;  // "MANIFEST:NAME"
};

Capability main_capability();

// Resolves every permission of the capability through the manifests into command keys, one
// access entry per grant. Throws std::runtime_error for an unknown permission or a window
// pattern that does not compile.
PermissionTable build_permission_table(const PermissionManifests& manifests,
                                       const Capability& capability);

inline constexpr std::string_view kPluginPrefix = "plugin:";

bool is_plugin_command(std::string_view command);

// "Command NAME not allowed by ACL".
std::string acl_refusal(std::string_view command);

// The refusal text for a command sent by `window_label` from a local (own) page or another
// origin, or nothing when it may run. Bare command names from local pages skip the table.
std::optional<std::string> check_command(const PermissionTable& table, std::string_view command,
                                         std::string_view window_label, bool local_origin);

}  // namespace quorvel::config
