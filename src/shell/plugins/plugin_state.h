// What the plug-in commands of this folder keep for the page: its images and menus (numbered
// from one table) and the window's size limits. Owned by the Shell through one pointer, made
// on first use. Main thread only.
#pragma once

#include <optional>

#include "shell/plugins/menu_tree.h"
#include "shell/plugins/resource_table.h"
#include "shell/plugins/window_geometry.h"

namespace quorvel::shell {

struct Shell;

struct PluginState {
  ResourceTable resources;                // the page's images
  MenuTree menus;                         // the page's menus, numbered from `resources`
  std::optional<SizeLimits> size_limits;  // window_queries.cpp: set on first change
};

PluginState& plugin_state(Shell& shell);

}  // namespace quorvel::shell
