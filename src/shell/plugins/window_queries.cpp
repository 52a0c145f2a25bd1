// plugin:window beyond the title bar's controls: the window's size and its limits, and the
// window, monitor and pointer queries. Sizes and positions go out in device pixels.
#include "commands/arguments.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/plugins/plugin_state.h"
#include "shell/plugins/system_theme.h"
#include "shell/plugins/window_geometry.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Before the window is realized it has no GdkWindow; the state is then 0, and the queries built on
// it answer false.
GdkWindowState window_state(Shell& shell) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  return gdk != nullptr ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

bool has_state(Shell& shell, GdkWindowState flag) { return (window_state(shell) & flag) != 0; }

int scale(Shell& shell) { return gtk_widget_get_scale_factor(GTK_WIDGET(shell.window)); }

// These are the configured values, not the live state of the window. At least one window must be
// configured, since front() on an empty list is undefined.
const config::WindowSettings& settings(Shell& shell) {
  return shell.context.config.app.windows.front();
}

// The shared step from GTK's logical pixels to the device pixels of the answers: 1200 by 800 at
// factor 2 becomes 2400 by 1600.
Json physical_size(int width, int height, int factor) {
  return {{"width", width * factor}, {"height", height * factor}};
}

Json physical_position(int x, int y, int factor) { return {{"x", x * factor}, {"y", y * factor}}; }

void unmaximize(Shell& shell, const Json&, commands::Resolver& resolve) {
  // This is a request to the window manager. The answer goes out at once, so a query right after
  // it may still see the window maximized.
  gtk_window_unmaximize(shell.window);
  answer_json(resolve, nullptr);
}

void set_fullscreen(Shell& shell, const Json& args, commands::Resolver& resolve) {
  auto value = args.find("value");
  // The type is tested before get<bool>, which throws on anything but a boolean. A missing key
  // takes the same way out.
  if (value == args.end() || !value->is_boolean()) {
    answer_error(resolve,
                 "invalid args `value` for command `plugin:window|set_fullscreen`: "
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

void inner_size(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Measures the child and not the window, so that a shadow's margin around the page is left out.
  // Without a child the answer is 0 by 0.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(shell.window));
  int width = child != nullptr ? gtk_widget_get_allocated_width(child) : 0;
  int height = child != nullptr ? gtk_widget_get_allocated_height(child) : 0;
  answer_json(resolve, physical_size(width, height, scale(shell)));
}

// The page's area on the screen: below the X window's origin by the shadow's margin when the
// window casts one.
GdkRectangle inner_frame(Shell& shell) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(shell.window));
  GdkRectangle frame{0, 0, 0, 0};
  // The origin is in desktop coordinates and stays 0, 0 while the window is not realized.
  if (gdk != nullptr) gdk_window_get_origin(gdk, &frame.x, &frame.y);
  if (child != nullptr) {
    GtkAllocation area{};
    gtk_widget_get_allocation(child, &area);
    // The child's allocation is relative to the GdkWindow, so the two offsets add up: an origin of
    // 100, 50 and a child at 10, 10 place the page at 110, 60.
    frame = {frame.x + area.x, frame.y + area.y, area.width, area.height};
  }
  return frame;
}

// The window with its frame; a window that casts a shadow has none besides the shadow, which
// is not part of it.
GdkRectangle outer_frame(Shell& shell) {
  // With a shadow the outer queries thus give the same position and size as the inner ones.
  if (shell.casts_shadow) return inner_frame(shell);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  GdkRectangle frame{0, 0, 0, 0};
  // The extents include the title bar and borders drawn by the window manager and are in desktop
  // coordinates, like the origin used for the inner frame.
  if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
  return frame;
}

void outer_size(Shell& shell, const Json&, commands::Resolver& resolve) {
  const GdkRectangle frame = outer_frame(shell);
  answer_json(resolve, physical_size(frame.width, frame.height, scale(shell)));
}

void inner_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  const GdkRectangle frame = inner_frame(shell);
  answer_json(resolve, physical_position(frame.x, frame.y, scale(shell)));
}

void outer_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  const GdkRectangle frame = outer_frame(shell);
  answer_json(resolve, physical_position(frame.x, frame.y, scale(shell)));
}

void is_fullscreen(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, has_state(shell, GDK_WINDOW_STATE_FULLSCREEN));
}

void is_maximized(Shell& shell, const Json&, commands::Resolver& resolve) {
  // The cast matters here and in the queries below: gboolean is an int, and without it the JSON
  // would hold 1 or 0 instead of true or false.
  answer_json(resolve, static_cast<bool>(gtk_window_is_maximized(shell.window)));
}

void is_minimized(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, has_state(shell, GDK_WINDOW_STATE_ICONIFIED));
}

void is_focused(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_is_active(shell.window)));
}

void is_decorated(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Decorated for its shadow only, the window still has no frame.
  answer_json(resolve, gtk_window_get_decorated(shell.window) != FALSE && !shell.casts_shadow);
}

void is_resizable(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, static_cast<bool>(gtk_window_get_resizable(shell.window)));
}

void is_visible(Shell& shell, const Json&, commands::Resolver& resolve) {
  // This is the widget's own visible flag, which minimizing does not clear, so a minimized window
  // still answers true.
  answer_json(resolve, static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(shell.window))));
}

void is_maximizable(Shell& shell, const Json&, commands::Resolver& resolve) {
  // Taken from the configuration, as is the minimizable answer; GTK is not asked.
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
  // Sent as a floating point number although GTK's factor is whole, so 2 goes out as 2.0.
  answer_json(resolve, static_cast<double>(scale(shell)));
}

void title(Shell& shell, const Json&, commands::Resolver& resolve) {
  const char* text = gtk_window_get_title(shell.window);
  // GTK returns null for a window without a title, and a std::string must not be built from null.
  answer_json(resolve, std::string(text != nullptr ? text : ""));
}

// The desktop portal's colour scheme, when a portal answers on the session bus in time.
std::optional<std::uint32_t> portal_color_scheme() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return std::nullopt;  // no autolaunch
  // The session bus connection is shared within the process; the unref below gives back only the
  // reference taken here.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return std::nullopt;
  // The call blocks its thread until the reply comes, so this bounds the wait for a portal that
  // hangs.
  constexpr int kPortalTimeoutMs = 300;
  // The flag keeps the call from starting a portal that is not running. Errors, a timeout and a
  // reply of another type than (v) all come back as null, which the caller sees as no preference.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return std::nullopt;
  // The child holds its own reference, so the reply can be released before the value is read.
  GVariant* value = g_variant_get_child_value(reply, 0);
  g_variant_unref(reply);
  // The value comes boxed once or, from older portals, twice.
  while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    // Each unboxing returns a new reference, so the outer box is released before moving inwards. A
    // number boxed twice takes two passes and one boxed once takes a single pass.
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  std::optional<std::uint32_t> scheme;
  // Reading a variant as the wrong type is an error in GLib, so a value of another type leaves the
  // scheme empty.
  if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    scheme = g_variant_get_uint32(value);
  }
  if (value != nullptr) g_variant_unref(value);
  return scheme;
}

// The window's own theme setting, else the system's light or dark preference (not the page's
// colour, which the shell's pop-ups follow).
void theme(Shell& shell, const Json&, commands::Resolver& resolve) {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_for_screen(gtk_window_get_screen(shell.window)), "gtk-theme-name",
               &name, nullptr);
  // g_object_get hands over a string that the caller must free, so the name is copied before
  // g_free.
  std::string theme_name = name != nullptr ? name : "";
  g_free(name);
  // The portal is asked before window_theme runs, so this query can wait for it even when the
  // window's own setting decides.
  SystemThemeHints hints{portal_color_scheme(), theme_name, shell.gtk_prefers_dark_at_start};
  answer_json(resolve, std::string(window_theme(settings(shell).theme, hints)));
}

void get_all_windows(Shell& shell, const Json&, commands::Resolver& resolve) {
  answer_json(resolve, Json::array({settings(shell).label}));
}

void set_size(Shell& shell, const Json& args, commands::Resolver& resolve) {
  constexpr std::string_view command = "plugin:window|set_size";
  auto value = args.find("value");
  // Unlike the limit commands, which take a missing value as null, a resize needs a size.
  if (value == args.end()) {
    answer_error(resolve,
                 commands::invalid_args_message(command, "value", "missing required key value"));
    return;
  }
  // The smallest side is 1 because gtk_window_resize accepts only sizes above zero. The scale
  // turns a physical size into GTK's pixels.
  auto size = read_window_size(*value, scale(shell), 1);
  if (auto* reason = std::get_if<std::string>(&size)) {
    answer_error(resolve, commands::invalid_args_message(command, "value", *reason));
    return;
  }
  const LogicalSize& wanted = std::get<LogicalSize>(size);
  // The geometry hints still apply, so GTK keeps the result within the limits in force.
  gtk_window_resize(shell.window, wanted.width, wanted.height);
  answer_json(resolve, nullptr);
}

// The limits start as the configured ones, which the window was created with.
SizeLimits& size_limits(Shell& shell) {
  // Filled on first use only; later calls must return the stored value, or a limit set by the page
  // would be lost to the configured one.
  if (!plugin_state(shell).size_limits) {
    const config::WindowSettings& window = settings(shell);
    SizeLimits limits;
    auto side = [](const std::optional<double>& value, int none) {
      // The fraction is cut off and not rounded, so a configured 480.9 becomes 480.
      return value ? static_cast<int>(*value) : none;
    };
    // One configured side is enough to make a limit, and the other gets a value that does not
    // restrict: a minimum width of 400 alone gives 400 by 0.
    if (window.min_width || window.min_height) {
      limits.min = LogicalSize{side(window.min_width, 0), side(window.min_height, 0)};
    }
    // For the maximum the open side is G_MAXSHORT, so a width of 1600 alone gives 1600 by 32767. A
    // 0 here would be a real bound and not an absent one.
    if (window.max_width || window.max_height) {
      limits.max =
          LogicalSize{side(window.max_width, G_MAXSHORT), side(window.max_height, G_MAXSHORT)};
    }
    plugin_state(shell).size_limits = limits;
  }
  // A reference into the plugin state, so that set_limit can write through it.
  return *plugin_state(shell).size_limits;
}

void apply_size_limits(Shell& shell) {
  const SizeLimits& limits = size_limits(shell);
  GdkGeometry hints{};
  // GTK reads only the fields whose flag is in the mask, so the zeros of an absent limit are
  // ignored.
  int mask = 0;
  if (limits.min) {
    hints.min_width = limits.min->width;
    hints.min_height = limits.min->height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (limits.max) {
    hints.max_width = limits.max->width;
    hints.max_height = limits.max->height;
    mask |= GDK_HINT_MAX_SIZE;
  }
  // The call replaces the earlier hints as a whole. A limit missing from the mask is therefore
  // lifted, and with neither set the mask is 0 and both are gone.
  gtk_window_set_geometry_hints(shell.window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
}

// `value` null lifts the limit.
void set_limit(Shell& shell, const Json& args, commands::Resolver& resolve,
               std::string_view command, std::optional<LogicalSize> SizeLimits::*limit) {
  auto value = args.find("value");
  // Stays empty for a null or missing `value`, and storing it empty is what lifts the limit.
  std::optional<LogicalSize> wanted;
  if (value != args.end() && !value->is_null()) {
    // Zero is allowed here, unlike in set_size, so a minimum can leave one side free.
    auto size = read_window_size(*value, scale(shell), 0);
    if (auto* reason = std::get_if<std::string>(&size)) {
      answer_error(resolve, commands::invalid_args_message(command, "value", *reason));
      return;
    }
    wanted = std::get<LogicalSize>(size);
  }
  // Stored first, because apply_size_limits reads both limits from the state. A refused size has
  // returned above and leaves them as they were.
  size_limits(shell).*limit = wanted;
  apply_size_limits(shell);
  answer_json(resolve, nullptr);
}

void set_min_size(Shell& shell, const Json& args, commands::Resolver& resolve) {
  // The member pointer selects which limit set_limit replaces; the other one is applied again
  // unchanged.
  set_limit(shell, args, resolve, "plugin:window|set_min_size", &SizeLimits::min);
}

void set_max_size(Shell& shell, const Json& args, commands::Resolver& resolve) {
  set_limit(shell, args, resolve, "plugin:window|set_max_size", &SizeLimits::max);
}

// --- monitors and the pointer ---------------------------------------------------------

GdkDisplay* display(Shell& shell) { return gtk_widget_get_display(GTK_WIDGET(shell.window)); }

Json rect_json(const GdkRectangle& rect, int factor) {
  return {{"position", physical_position(rect.x, rect.y, factor)},
          {"size", physical_size(rect.width, rect.height, factor)}};
}

Json monitor_json(GdkMonitor* monitor) {
  // Lets the callers pass on what GDK returned without a check: no monitor becomes a JSON null.
  if (monitor == nullptr) return nullptr;
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // The monitor's own factor and not the window's, since monitors on one desktop can differ. A
  // monitor 1920 wide at factor 2 is reported as 3840.
  int factor = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model != nullptr ? Json(model) : Json(nullptr)},
          {"size", physical_size(geometry.width, geometry.height, factor)},
          {"position", physical_position(geometry.x, geometry.y, factor)},
          {"workArea", rect_json(work, factor)},
          {"scaleFactor", static_cast<double>(factor)}};
}

void current_monitor(Shell& shell, const Json&, commands::Resolver& resolve) {
  // GDK finds the monitor by the realized window, so before that the answer is null.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shell.window));
  answer_json(resolve,
              monitor_json(gdk != nullptr ? gdk_display_get_monitor_at_window(display(shell), gdk)
                                          : nullptr));
}

void primary_monitor(Shell& shell, const Json&, commands::Resolver& resolve) {
  // GDK may know of no primary monitor, and the answer is then null.
  answer_json(resolve, monitor_json(gdk_display_get_primary_monitor(display(shell))));
}

void available_monitors(Shell& shell, const Json&, commands::Resolver& resolve) {
  Json monitors = Json::array();
  int count = gdk_display_get_n_monitors(display(shell));
  for (int i = 0; i < count; ++i) {
    monitors.push_back(monitor_json(gdk_display_get_monitor(display(shell), i)));
  }
  answer_json(resolve, monitors);
}

// On failure this has already answered with the error, so the caller must return without answering
// again. `out` is written only on success.
bool number_arg(const Json& args, const char* key, std::string_view command,
                commands::Resolver& resolve, double& out) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_number()) {
    answer_error(resolve, commands::invalid_args_message(command, key, "expected a number"));
    return false;
  }
  out = found->get<double>();
  return true;
}

// The monitor that holds the point (device pixels of the desktop), or null.
void monitor_from_point(Shell& shell, const Json& args, commands::Resolver& resolve) {
  double x = 0;
  double y = 0;
  // The || stops at the first bad argument, so when both are wrong only `x` is reported and the
  // request gets a single answer.
  if (!number_arg(args, "x", "plugin:window|monitor_from_point", resolve, x) ||
      !number_arg(args, "y", "plugin:window|monitor_from_point", resolve, y)) {
    return;
  }
  int count = gdk_display_get_n_monitors(display(shell));
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display(shell), i);
    GdkRectangle g{};
    gdk_monitor_get_geometry(monitor, &g);
    double f = gdk_monitor_get_scale_factor(monitor);
    // Each monitor is scaled by its own factor to compare in device pixels. The right and lower
    // edges are excluded, so that neighbours do not both match: with widths of 1920 side by side
    // at factor 1, x = 1920 belongs to the second.
    if (x >= g.x * f && x < (g.x + g.width) * f && y >= g.y * f && y < (g.y + g.height) * f) {
      answer_json(resolve, monitor_json(monitor));
      return;
    }
  }
  answer_json(resolve, nullptr);
}

void cursor_position(Shell& shell, const Json&, commands::Resolver& resolve) {
  GdkSeat* seat = gdk_display_get_default_seat(display(shell));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  double x = 0;
  double y = 0;
  // A seat can lack a pointer. That is an error and not 0, 0, which would be a valid position.
  if (pointer == nullptr) {
    answer_error(resolve, "no pointer device");
    return;
  }
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  // Kept as a double so that fractions survive: 10.5 at factor 2 gives 21. The factor is the
  // window's, whichever monitor the pointer is on.
  double factor = scale(shell);
  answer_json(resolve, Json{{"x", x * factor}, {"y", y * factor}});
}

}  // namespace

std::vector<PluginCommand> window_query_commands() {
  // Ties the command names to their handlers. The handlers that check arguments repeat their name
  // in the error text, so a renamed command must be changed there too.
  return {{"plugin:window|unmaximize", unmaximize},
          {"plugin:window|set_fullscreen", set_fullscreen},
          {"plugin:window|set_size", set_size},
          {"plugin:window|set_min_size", set_min_size},
          {"plugin:window|set_max_size", set_max_size},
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
          {"plugin:window|get_all_windows", get_all_windows},
          {"plugin:window|current_monitor", current_monitor},
          {"plugin:window|primary_monitor", primary_monitor},
          {"plugin:window|available_monitors", available_monitors},
          {"plugin:window|monitor_from_point", monitor_from_point},
          {"plugin:window|cursor_position", cursor_position}};
}

}  // namespace quorvel::shell
