// The framework's permission definitions that the web UI's capability names: per manifest,
// "allow-CMD" permissions of one command each and permission sets (such as "default").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvel::config {

struct Permission {
  std::string name;                   // "allow-start-dragging"
  std::vector<std::string> commands;  // "start_dragging"
};

struct PermissionSet {
  std::string name;
  // Permission names of the same manifest, or full identifiers "MANIFEST:NAME".
  std::vector<std::string> members;
};

struct PermissionManifest {
  std::string name;    // "core:window", "dialog"
  std::string plugin;  // the plug-in whose commands it grants: "window", "dialog"
  std::vector<Permission> permissions;
  std::vector<PermissionSet> sets;
};

// Ordered by manifest name: core, core:app, core:event, ..., core:window, dialog, fs.
using PermissionManifests = std::map<std::string, PermissionManifest>;

PermissionManifests framework_manifests();

// "allow-" and the command name with "_" turned into "-".
std::string allow_permission_name(const std::string& command);

}  // namespace quorvel::config
