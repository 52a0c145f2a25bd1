/*
 * Makes the plug-in state on first use, and deletes it where its type is complete.
 */
#include "shell/plugins/plugin_state.h"

#include "shell/shell.h"

namespace quorvel::shell {

void PluginStateDeleter::operator()(PluginState* state) const { delete state; }

PluginState& plugin_state(Shell& shell) {
  if (!shell.plugins) shell.plugins.reset(new PluginState());
  return *shell.plugins;
}

}  // namespace quorvel::shell
