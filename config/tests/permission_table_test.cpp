/*
 * Builds the command permission table from the framework manifests and the main capability, then
 * checks it at two levels: the exact keys and entries it holds, and the answers check_command
 * gives for a command, window and local flag. The tests get their own table by value, so one can
 * add a denial without touching the others. A refusal comes back as message text, and an empty
 * optional means accepted. The last tests cover build failures and the manifest set itself.
 */
#include "permission_table.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel::config {
namespace {

PermissionTable table() { return build_permission_table(framework_manifests(), main_capability()); }

std::size_t entry_count(const PermissionTable& t) {
  std::size_t n = 0;
  for (const auto& [key, entries] : t.allowed) n += entries.size();
  return n;
}

TEST(PermissionTable, CountsAndShape) {
  PermissionTable t = table();
  // 106 keys is the sum of the per-plugin counts in the next test (8 + 3 + 4 + 2 + 5 + 22 + 8 + 1
  // + 12 + 4 + 37). Eight keys hold two entries, which gives 106 + 8 = 114.
  EXPECT_EQ(t.allowed.size(), 106u);
  EXPECT_EQ(entry_count(t), 114u);
  EXPECT_TRUE(t.denied.empty());
  EXPECT_TRUE(t.command_scopes.empty());
  // One scope key is asserted first, so the lookups of `fs` also prove which one it is; its lists
  // are empty but the key exists.
  ASSERT_EQ(t.global_scopes.size(), 1u);
  EXPECT_TRUE(t.global_scopes.at("fs").allow.empty());
  EXPECT_TRUE(t.global_scopes.at("fs").deny.empty());
  EXPECT_FALSE(t.check_app_commands);
  for (const auto& [key, entries] : t.allowed) {
    for (const AccessEntry& entry : entries) {
      // The size must be asserted, not just expected, because windows[0] is read next.
      ASSERT_EQ(entry.windows.size(), 1u) << key;
      EXPECT_EQ(entry.windows[0].pattern, "main");
      EXPECT_TRUE(entry.webviews.empty());
      EXPECT_TRUE(entry.local);
      EXPECT_FALSE(entry.scope);
    }
  }
}

TEST(PermissionTable, KeysPerPluginAndDoubleEntries) {
  PermissionTable t = table();
  std::map<std::string, int> per_plugin;
  std::set<std::string> doubled;
  for (const auto& [key, entries] : t.allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // The prefix `plugin:` has 7 characters: in `plugin:fs|read_text_file` the bar sits at index
    // 9, so 9 - 7 = 2 characters give `fs`.
    per_plugin[key.substr(7, key.find('|') - 7)]++;
    if (entries.size() == 2) doubled.insert(key);
    EXPECT_LE(entries.size(), 2u) << key;
  }
  const std::map<std::string, int> expected = {
      {"app", 8},  {"dialog", 3},    {"event", 4}, {"fs", 2},      {"image", 5},  {"menu", 22},
      {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 37}};
  EXPECT_EQ(per_plugin, expected);
  const std::set<std::string> expected_doubled = {
      "plugin:event|emit",           "plugin:event|emit_to",      "plugin:event|listen",
      "plugin:event|unlisten",       "plugin:window|inner_size",  "plugin:window|outer_size",
      "plugin:window|is_fullscreen", "plugin:window|is_maximized"};
  EXPECT_EQ(doubled, expected_doubled);
  for (const char* key :
       {"plugin:window|close", "plugin:window|minimize", "plugin:window|toggle_maximize",
        "plugin:window|start_dragging", "plugin:window|unmaximize", "plugin:window|set_size",
        "plugin:window|set_min_size", "plugin:window|set_max_size", "plugin:window|set_fullscreen",
        "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
        "plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:tray|new",
        "plugin:path|resolve_directory", "plugin:app|version"}) {
    EXPECT_TRUE(t.allowed.count(key)) << key;
  }
}

TEST(PermissionTable, ChecksPluginCommandsAndSkipsBareNames) {
  PermissionTable t = table();
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool accepted;
  };
  // Names without the `plugin:` prefix pass for local callers in this table, where
  // check_app_commands is off, yet a non-local caller is refused even then. An incomplete name
  // such as `plugin:` still counts as a plugin command and is refused.
  const Case cases[] = {
      {"plugin:window|minimize", "main", true, true},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:window|create", "main", true, false},
      {"plugin:fs|read_file", "main", true, false},
      {"plugin:fs|write_file", "main", true, false},
      {"plugin:fs|exists", "main", true, false},
      {"plugin:dialog|confirm", "main", true, false},
      {"plugin:dialog|message", "main", true, true},
      {"plugin:tray|new", "main", true, true},
      {"plugin:window|minimize", "other", true, false},
      {"plugin:window|minimize", "main", false, false},
      {"gzh_render", "main", true, true},
      {"no_such_command", "main", true, true},
      {"gzh_render", "main", false, false},
      {"plugin:", "main", true, false},
      {"plugin:window|", "main", true, false},
  };
  for (const Case& c : cases) {
    std::optional<std::string> refusal = check_command(t, c.command, c.window, c.local);
    EXPECT_EQ(!refusal.has_value(), c.accepted) << c.command << " " << c.window;
    if (refusal) {
      EXPECT_EQ(*refusal, std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
  EXPECT_EQ(check_command(t, "plugin:window|set_title", "main", true),
            "Command plugin:window|set_title not allowed by ACL");
}

TEST(PermissionTable, DeniedEntriesWinOverGrants) {
  PermissionTable t = table();
  // The same entries sit in both maps, so the grant still matches and the refusal can come only
  // from the denial.
  t.denied["plugin:window|minimize"] = t.allowed["plugin:window|minimize"];
  EXPECT_EQ(check_command(t, "plugin:window|minimize", "main", true),
            "Command plugin:window|minimize not allowed by ACL");
}

TEST(PermissionTable, UnknownPermissionsAndBadPatternsStopTheBuild) {
  // Each case alters a fresh copy of the capability, so its throw comes from that one change.
  Capability unknown = main_capability();
  unknown.permissions.push_back("core:window:allow-teleport");
  EXPECT_THROW(build_permission_table(framework_manifests(), unknown), std::runtime_error);
  Capability no_manifest = main_capability();
  no_manifest.permissions.push_back("shell:allow-open");
  EXPECT_THROW(build_permission_table(framework_manifests(), no_manifest), std::runtime_error);
  Capability bad_window = main_capability();
  bad_window.windows = {"[main"};
  EXPECT_THROW(build_permission_table(framework_manifests(), bad_window), std::runtime_error);
}

TEST(PermissionManifests, TwelveManifestsInNameOrder) {
  PermissionManifests manifests = framework_manifests();
  std::vector<std::string> names;
  for (const auto& [name, manifest] : manifests) names.push_back(name);
  const std::vector<std::string> expected = {
      "core",           "core:app",  "core:event",   "core:image",  "core:menu", "core:path",
      "core:resources", "core:tray", "core:webview", "core:window", "dialog",    "fs"};
  // `core` sorts before `core:app` because a prefix comes first.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(allow_permission_name("toggle_maximize"), "allow-toggle-maximize");
}

}  // namespace
}  // namespace quorvel::config
