// plugin:window: the title bar's controls and the window's size and state queries.
#include "plugin_commands.h"
#include "shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Before the window is realized it has no GDK window; the state then reads as 0, so a query that
// goes through has_state answers false instead of failing.
GdkWindowState window_state(Shell& shell) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  return gdk != nullptr ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

// Tests one flag of the state GDK last recorded for the window. A fullscreen or minimize request
// shows here only once the window system has reported the change.
bool has_state(Shell& shell, GdkWindowState flag) { return (window_state(shell) & flag) != 0; }

// A whole number in GTK 3: 1 on an ordinary display, 2 on a doubled one.
int scale(Shell& shell) { return gtk_widget_get_scale_factor(GTK_WIDGET(shell.window)); }

// GTK measures in logical pixels and the page is answered in device pixels: 800 by 600 at factor 2
// becomes 1600 by 1200.
Json physical_size(int width, int height, int factor) {
  return {{"width", width * factor}, {"height", height * factor}};
}

// Scaled like the size, so positions and sizes share one unit; x 100, y 50 at factor 2 gives 200
// and 100.
Json physical_position(int x, int y, int factor) { return {{"x", x * factor}, {"y", y * factor}}; }

void start_dragging(Shell& shell, const Json&, commands::Resolver& resolve) {
  PointerPress press = shell.last_press;
  // Button 0 means no press has been recorded yet. The drag then starts as if button 1 had gone
  // down where the pointer is now; with no event to take a time from, it uses GDK_CURRENT_TIME.
  if (press.button == 0) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(shell.window)));
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    press = {1, static_cast<double>(x), static_cast<double>(y), GDK_CURRENT_TIME};
  }
  // Takes root-window coordinates, which both the recorded press and the device position supply.
  gtk_window_begin_move_drag(shell.window, static_cast<gint>(press.button),
                             static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                             press.time);
  answer_json(resolve, nullptr);
}

// Iconifying is a request to the window manager, so the answer says it was made, not that the
// window is already minimized.
void minimize(Shell& shell, const Json&, commands::Resolver& resolve) {
  gtk_window_iconify(shell.window);
  answer_json(resolve, nullptr);
}

void toggle_maximize(Shell& shell, const Json&, commands::Resolver& resolve) {
  // The same source as is_maximized, so the toggle and the query agree on the current state.
  if (gtk_window_is_maximized(shell.window)) {
    gtk_window_unmaximize(shell.window);
  } else {
    gtk_window_maximize(shell.window);
  }
  answer_json(resolve, nullptr);
}

void unmaximize(Shell& shell, const Json&, commands::Resolver& resolve) {
  gtk_window_unmaximize(shell.window);
  answer_json(resolve, nullptr);
}

// Runs once: G_SOURCE_REMOVE drops the idle source, and its destroy notify then releases the
// reference taken in close.
gboolean close_later(gpointer data) {
  gtk_widget_destroy(static_cast<GtkWidget*>(data));
  return G_SOURCE_REMOVE;
}

// The answer goes out first; the window goes once the loop is idle (also while a modal
// dialog holds the grab, which would swallow a delete event).
void close(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, nullptr);
  // The source holds its own reference, so the pointer stays valid even if the window is destroyed
  // before the loop gets idle.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, close_later, g_object_ref(shell.window), g_object_unref);
}

void set_fullscreen(Shell& shell, const Json& args, commands::Resolver& resolve) {
  auto value = args.find("value");
  // Only a JSON true or false passes; a missing value, null, 1 or "true" is rejected and the
  // window stays as it is.
  if (value == args.end() || !value->is_boolean()) {
    answer_error(resolve, "invalid args `value` for command `plugin:window|set_fullscreen`: "
                          "expected a boolean");
    return;
  }
  if (value->get<bool>()) {
    gtk_window_fullscreen(shell.window);
  } else {
    gtk_window_unfullscreen(shell.window);
  }
  answer_json(resolve, nullptr);
}

// Measures the window's child, so a title bar or border drawn around it is not counted. Without a
// child the answer is 0 by 0.
void inner_size(Shell& shell, const Json&, commands::Resolver& resolve) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(shell.window));
  int width = child != nullptr ? gtk_widget_get_allocated_width(child) : 0;
  int height = child != nullptr ? gtk_widget_get_allocated_height(child) : 0;
  answer_json(resolve, physical_size(width, height, scale(shell)));
}

void outer_size(Shell& shell, const Json&, commands::Resolver& resolve) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  GdkRectangle frame{0, 0, 0, 0};
  // Frame extents include the window manager's decorations. Without a GDK window the zeroed
  // rectangle is answered, not an error.
  if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
  answer_json(resolve, physical_size(frame.width, frame.height, scale(shell)));
}

void inner_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  gint x = 0;
  gint y = 0;
  // The origin of the GDK window in root coordinates, whereas outer_position takes the corner of
  // the surrounding frame.
  if (gdk != nullptr) gdk_window_get_origin(gdk, &x, &y);
  answer_json(resolve, physical_position(x, y, scale(shell)));
}

void outer_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  GdkRectangle frame{0, 0, 0, 0};
  if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
  answer_json(resolve, physical_position(frame.x, frame.y, scale(shell)));
}

void is_fullscreen(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, has_state(shell, GDK_WINDOW_STATE_FULLSCREEN));
}

void is_maximized(Shell& shell, const Json&, commands::Resolver& resolve) {
  // gboolean is an int; without the cast the page would get 1 or 0 in place of true or false. The
  // other queries that pass on a gboolean cast for the same reason.
  answer_json(resolve, static_cast<bool>(gtk_window_is_maximized(shell.window)));
}

void is_minimized(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, has_state(shell, GDK_WINDOW_STATE_ICONIFIED));
}

void is_focused(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_is_active(shell.window)));
}

void is_decorated(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_get_decorated(shell.window)));
}

void is_resizable(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_get_resizable(shell.window)));
}

void is_visible(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Reads the widget's shown flag, so a minimized window still counts as visible.
  answer_json(resolve, static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(shell.window))));
}

// The first configured window, the same entry the web view is built from. The list must not be
// empty, since front() on an empty vector is undefined.
const config::WindowSettings& settings(Shell& shell) {
  return shell.context.config.app.windows.front();
}

void is_maximizable(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Answered from the configuration, not from the live window; is_minimizable does the same.
  answer_json(resolve, settings(shell).maximizable);
}

void is_minimizable(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, settings(shell).minimizable);
}

void is_closable(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_get_deletable(shell.window)));
}

void is_enabled(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(shell.window))));
}

void is_always_on_top(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, has_state(shell, GDK_WINDOW_STATE_ABOVE));
}

void scale_factor(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Sent as a floating-point number although GTK's factor is whole.
  answer_json(resolve, static_cast<double>(scale(shell)));
}

void title(Shell& shell, const Json&, commands::Resolver& resolve) {
  const char* text = gtk_window_get_title(shell.window);
  // GTK returns null while no title is set, and a std::string must not be built from null.
  answer_json(resolve, std::string(text != nullptr ? text : ""));
}

void theme(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Must be a gboolean, because g_object_get writes an int-sized value through the pointer. Only
  // the prefer-dark setting counts: a theme that is dark by itself, with the setting off, answers
  // "light".
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_for_screen(gtk_window_get_screen(shell.window)),
               "gtk-application-prefer-dark-theme", &dark, nullptr);
  answer_json(resolve, dark ? "dark" : "light");
}

void get_all_windows(Shell& shell, const Json&, commands::Resolver& resolve) {
  // One label in an array, even if the configuration lists more windows.
  answer_json(resolve, Json::array({settings(shell).label}));
}

}  // namespace

// Maps the names the page sends to handlers of one shared signature. Each handler answers its
// resolver exactly once on every path, and a new one has to do the same.
std::vector<PluginCommand> window_commands() {
  return {{"plugin:window|start_dragging", start_dragging},
          {"plugin:window|minimize", minimize},
          {"plugin:window|toggle_maximize", toggle_maximize},
          {"plugin:window|internal_toggle_maximize", toggle_maximize},
          {"plugin:window|unmaximize", unmaximize},
          {"plugin:window|close", close},
          {"plugin:window|set_fullscreen", set_fullscreen},
          {"plugin:window|inner_size", inner_size},
          {"plugin:window|outer_size", outer_size},
          {"plugin:window|inner_position", inner_position},
          {"plugin:window|outer_position", outer_position},
          {"plugin:window|is_fullscreen", is_fullscreen},
          {"plugin:window|is_maximized", is_maximized},
          {"plugin:window|is_minimized", is_minimized},
          {"plugin:window|is_focused", is_focused},
          {"plugin:window|is_decorated", is_decorated},
          {"plugin:window|is_resizable", is_resizable},
          {"plugin:window|is_visible", is_visible},
          {"plugin:window|is_maximizable", is_maximizable},
          {"plugin:window|is_minimizable", is_minimizable},
          {"plugin:window|is_closable", is_closable},
          {"plugin:window|is_enabled", is_enabled},
          {"plugin:window|is_always_on_top", is_always_on_top},
          {"plugin:window|scale_factor", scale_factor},
          {"plugin:window|title", title},
          {"plugin:window|theme", theme},
          {"plugin:window|get_all_windows", get_all_windows}};
}

}  // namespace quorvel::shell
