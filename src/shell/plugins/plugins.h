// The way into this folder from the rest of the shell: the plug-in commands that the page's
// own code never sends (the window's and web view's queries and sizes, the app's facts, path
// texts and folders, images and their resources, the page's menus), by command key.
// Everything else here is reached only through these commands.
#pragma once

#include <vector>

#include "shell/plugin_commands.h"

namespace quorvel::shell {

std::vector<PluginCommand> granted_plugin_commands();

}  // namespace quorvel::shell
