// plugin:window: the title bar's controls, the commands the page's own title bar sends. The
// window's other commands are in plugins/window_queries.cpp.
#include "shell/plugin_commands.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// The modifier bit of a pointer button (GDK has bits for the first five), 0 for any other.
GdkModifierType button_mask(guint button) {
  if (button < 1 || button > 5) return static_cast<GdkModifierType>(0);
  return static_cast<GdkModifierType>(GDK_BUTTON1_MASK << (button - 1));
}

// Whether `button` is held now. The page asks for a drag after its press arrived; a quick
// click is over by then, and a move begun without a held button would follow the pointer until
// the next click.
bool button_held(Shell& shell, GdkDevice* pointer, guint button) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  if (gdk == nullptr) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(gdk, pointer, nullptr, nullptr, &mask);
  return (mask & button_mask(button)) != 0;
}

// A drag by whichever button pressed last on the view, while that button is still held.
void start_dragging(Shell& shell, const Json&, commands::Resolver& resolve) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(shell.window)));
  GdkDevice* pointer = gdk_seat_get_pointer(seat);
  PointerPress press = shell.last_press;
  if (press.button == 0) {
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    press = {1, static_cast<double>(x), static_cast<double>(y), GDK_CURRENT_TIME};
  }
  if (!button_held(shell, pointer, press.button)) {
    answer_json(resolve, nullptr);
    return;
  }
  gtk_window_begin_move_drag(shell.window, static_cast<gint>(press.button),
                             static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                             press.time);
  answer_json(resolve, nullptr);
}

void minimize(Shell& shell, const Json&, commands::Resolver& resolve) {
  gtk_window_iconify(shell.window);
  answer_json(resolve, nullptr);
}

void toggle_maximize(Shell& shell, const Json&, commands::Resolver& resolve) {
  if (gtk_window_is_maximized(shell.window)) {
    gtk_window_unmaximize(shell.window);
  } else {
    gtk_window_maximize(shell.window);
  }
  answer_json(resolve, nullptr);
}

gboolean close_later(gpointer data) {
  gtk_widget_destroy(static_cast<GtkWidget*>(data));
  return G_SOURCE_REMOVE;
}

// The answer goes out first; the window goes once the loop is idle (also while a modal
// dialog holds the grab, which would swallow a delete event).
void close(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, nullptr);
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, close_later, g_object_ref(shell.window), g_object_unref);
}

}  // namespace

std::vector<PluginCommand> title_bar_commands() {
  return {{"plugin:window|start_dragging", start_dragging},
          {"plugin:window|minimize", minimize},
          {"plugin:window|toggle_maximize", toggle_maximize},
          {"plugin:window|internal_toggle_maximize", toggle_maximize},
          {"plugin:window|close", close}};
}

}  // namespace quorvel::shell
