/*
 * Turns the permission identifiers of a capability into a table of command keys, then answers per
 * command whether a window may send it. Building expands sets recursively through the manifests
 * and fails with an exception on a bad identifier or window pattern, so a finished table holds
 * resolved commands only. Checking just reads the table: it finds the command's entries and
 * compares origin and window label with each.
 */
#include "permission_table.h"

#include <stdexcept>

namespace quorvel::config {
namespace {

// Expands one identifier, adding the same access entry to each command it reaches. It holds
// references, so the manifests, entry and table must outlive it.
struct Resolver {
  const PermissionManifests& manifests;
  const AccessEntry& entry;
  PermissionTable& table;
  int depth = 0;

  // Splits at the last colon because manifest names contain one: "core:window:allow-close" gives
  // "core:window" and "allow-close". The depth limit ends sets that refer to each other in a
  // circle; "core:default" needs three levels, down to "core:app:allow-version".
  void grant(const std::string& identifier) {
    if (++depth > 16) throw std::runtime_error("permission sets nest too deeply: " + identifier);
    std::size_t colon = identifier.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("unknown permission " + identifier);
    auto manifest = manifests.find(identifier.substr(0, colon));
    if (manifest == manifests.end()) throw std::runtime_error("unknown permission " + identifier);
    grant_in(manifest->second, identifier.substr(colon + 1));
    --depth;
  }

  // Sets are searched before permissions, so a set wins when both share a name.
  void grant_in(const PermissionManifest& manifest, const std::string& name) {
    for (const PermissionSet& set : manifest.sets) {
      if (set.name != name) continue;
      for (const std::string& member : set.members) {
        grant(member.find(':') == std::string::npos ? manifest.name + ":" + member : member);
      }
      return;
    }
    for (const Permission& permission : manifest.permissions) {
      if (permission.name != name) continue;
      for (const std::string& command : permission.commands) {
        std::string key = std::string(kPluginPrefix) + manifest.plugin + "|" + command;
        // Repeated grants add further entries: "plugin:window|inner_size" gets one from
        // "core:default" and one from its own identifier. One matching entry is enough, so this
        // changes no answer.
        table.allowed[key].push_back(entry);
      }
      return;
    }
    throw std::runtime_error("unknown permission " + manifest.name + ":" + name);
  }
};

}  // namespace

// The window and event permissions that "core:default" already covers add entries but no new keys.
// The dialog and fs ones are needed by name, as those manifests have no default set.
Capability main_capability() {
  Capability capability;
  capability.identifier = "main-capability";
  capability.windows = {"main"};
  capability.local = true;
  capability.permissions = {
      "core:default",
      "core:window:allow-close",
      "core:window:allow-minimize",
      "core:window:allow-toggle-maximize",
      "core:window:allow-unmaximize",
      "core:window:allow-start-dragging",
      "core:window:allow-set-size",
      "core:window:allow-set-min-size",
      "core:window:allow-set-max-size",
      "core:window:allow-set-fullscreen",
      "core:window:allow-inner-size",
      "core:window:allow-outer-size",
      "core:window:allow-is-fullscreen",
      "core:window:allow-is-maximized",
      "core:event:allow-listen",
      "core:event:allow-unlisten",
      "core:event:allow-emit",
      "core:event:allow-emit-to",
      "dialog:allow-open",
      "dialog:allow-save",
      "dialog:allow-message",
      "fs:allow-read-text-file",
      "fs:allow-write-text-file",
  };
  return capability;
}

PermissionTable build_permission_table(const PermissionManifests& manifests,
                                       const Capability& capability) {
  PermissionTable table;
  for (const std::string& permission : capability.permissions) {
    // Each grant compiles its own window patterns.
    AccessEntry entry;
    entry.local = capability.local;
    for (const std::string& window : capability.windows) {
      std::optional<GlobPattern> glob = compile_glob(window);
      if (!glob) throw std::runtime_error("invalid window pattern " + window);
      entry.windows.push_back(std::move(*glob));
    }
    Resolver{manifests, entry, table}.grant(permission);
  }
  table.global_scopes.emplace("fs", ScopeLists{});
  table.check_app_commands = false;
  return table;
}

bool is_plugin_command(std::string_view command) { return command.starts_with(kPluginPrefix); }

std::string acl_refusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

// A match in the denied map wins over one in the allowed map, and a command with no entry is
// refused. With the main capability, "plugin:dialog|ask" from "main" is refused because only open,
// save and message were granted. A bare name from another origin still goes through the table.
std::optional<std::string> check_command(const PermissionTable& table, std::string_view command,
                                         std::string_view window_label, bool local_origin) {
  if (!is_plugin_command(command) && local_origin && !table.check_app_commands) return std::nullopt;
  auto matches = [&](const std::map<std::string, std::vector<AccessEntry>>& map) {
    auto entries = map.find(std::string(command));
    if (entries == map.end()) return false;
    for (const AccessEntry& entry : entries->second) {
      // The origin must be equal, so a local entry never serves another origin, nor the reverse.
      if (entry.local != local_origin) continue;
      for (const GlobPattern& window : entry.windows) {
        if (glob_matches(window, window_label)) return true;
      }
    }
    return false;
  };
  if (matches(table.denied) || !matches(table.allowed)) return acl_refusal(command);
  return std::nullopt;
}

}  // namespace quorvel::config
