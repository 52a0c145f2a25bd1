// The groups of plug-in commands in this folder, each in its own file.
#pragma once

#include <vector>

#include "shell/plugin_commands.h"

namespace quorvel::shell {

std::vector<PluginCommand> window_query_commands();  // window_queries.cpp
std::vector<PluginCommand> webview_commands();
std::vector<PluginCommand> app_commands();
std::vector<PluginCommand> path_commands();
std::vector<PluginCommand> image_commands();      // image_plugin.cpp
std::vector<PluginCommand> resources_commands();  // image_plugin.cpp
std::vector<PluginCommand> menu_commands();       // menu_plugin.cpp

}  // namespace quorvel::shell
