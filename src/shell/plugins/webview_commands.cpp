// plugin:webview: the one web view `main` of the window `main`, its place and size in device
// pixels, and the developer tools where the build has them.
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Whole device pixels per GTK pixel, asked anew for each answer because the factor can change
// while the window is open.
int scale(Shell& shell) { return gtk_widget_get_scale_factor(GTK_WIDGET(shell.window)); }

// Needs at least one configured window, since front() on an empty list is undefined.
const std::string& label(Shell& shell) { return shell.context.config.app.windows.front().label; }

void get_all_webviews(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, Json::array({Json{{"label", label(shell)}, {"windowLabel", label(shell)}}}));
}

// The web view's top left corner inside the window.
void webview_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  // The zeros are the answer when GTK cannot translate, for example before the widgets are
  // realized, because it then leaves both variables untouched.
  gint x = 0;
  gint y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(shell.view), GTK_WIDGET(shell.window), 0, 0, &x, &y);
  answer_json(resolve, Json{{"x", x * scale(shell)}, {"y", y * scale(shell)}});
}

void webview_size(Shell& shell, const Json&, commands::Resolver& resolve) {
  GtkWidget* view = GTK_WIDGET(shell.view);
  // GTK allocates in logical pixels, so a view 900 wide at scale 2 is reported as 1800.
  answer_json(resolve, Json{{"width", gtk_widget_get_allocated_width(view) * scale(shell)},
                            {"height", gtk_widget_get_allocated_height(view) * scale(shell)}});
}

void internal_toggle_devtools(Shell& shell, const Json&, commands::Resolver& resolve) {
  WebKitSettings* settings = webkit_web_view_get_settings(shell.view);
  // Checked first so that the page gets an error instead of a silent success when the inspector is
  // not available.
  if (!webkit_settings_get_enable_developer_extras(settings)) {
    answer_error(resolve, "the developer tools are off in this build");
    return;
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(shell.view);
  // The inspector has a web view of its own only while it is open, which tells the two directions
  // of the toggle apart.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  answer_json(resolve, nullptr);
}

}  // namespace

std::vector<PluginCommand> webview_commands() {
  return {{"plugin:webview|get_all_webviews", get_all_webviews},
          {"plugin:webview|webview_position", webview_position},
          {"plugin:webview|webview_size", webview_size},
          {"plugin:webview|internal_toggle_devtools", internal_toggle_devtools}};
}

}  // namespace quorvel::shell
