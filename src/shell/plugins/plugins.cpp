/*
 * Joins the lists of the command groups into one, group after group; a new group has to be named
 * in the loop to be included.
 */
#include "shell/plugins/plugins.h"

#include "shell/plugins/command_groups.h"

namespace quorvel::shell {

std::vector<PluginCommand> granted_plugin_commands() {
  std::vector<PluginCommand> all;
  for (auto group : {window_query_commands(), webview_commands(), app_commands(), path_commands(),
                     image_commands(), resources_commands(), menu_commands()}) {
    for (PluginCommand& command : group) all.push_back(command);
  }
  return all;
}

}  // namespace quorvel::shell
