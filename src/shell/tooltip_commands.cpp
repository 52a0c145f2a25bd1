// `hide_tooltip`: takes down the web view's tool tip. The view's tool tips are the toolkit's
// windows over the page; one shown when the page opens a dialog would stay above the dialog
// until the pointer moved, because the page cannot reach it. A bare name of the shell: only
// the app's own top frame reaches it.
#include "plugin_commands.h"
#include "shell.h"

namespace quorvel::shell {
namespace {

void hide_tooltip(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  hide_view_tooltip(shell);
  answer_json(resolve, nullptr);
}

}  // namespace

void hide_view_tooltip(Shell& shell) {
  if (shell.view == nullptr) return;
  // The view asks for a tool tip again when the pointer meets an element with another title.
  GtkWidget* view = GTK_WIDGET(shell.view);
  gtk_widget_set_has_tooltip(view, FALSE);
  gtk_widget_trigger_tooltip_query(view);
}

std::vector<PluginCommand> tooltip_commands() { return {{"hide_tooltip", hide_tooltip}}; }

}  // namespace quorvel::shell
