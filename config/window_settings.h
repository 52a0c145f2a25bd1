// The one configured window. Fields follow the order of the window record; an empty optional
// means the property is absent and nothing of it is applied.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::config {

enum class ThemeChoice : std::uint8_t { Light, Dark };
enum class TitleBarStyle : std::uint8_t { Default, Transparent, Overlay };
// No enumerator is a default here, unlike the two enums around it, so WindowSettings holds it as
// an optional.
enum class BackgroundThrottling : std::uint8_t { Disabled, Suspend, Throttle };
enum class ScrollBarStyle : std::uint8_t { Default, FluentOverlay };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct OverflowMargin {
  double width = 0;
  double height = 0;
};

// Overflow prevention: either a switch or a margin.
struct PreventOverflow {
  // The two members are independent in this record: a margin can be present while enabled keeps
  // its default of false, so a reader has to look at both.
  bool enabled = false;
  std::optional<OverflowMargin> margin;
};

// Effect and state are plain strings, so the record itself accepts any spelling; radius and color
// may each be absent.
struct WindowEffect {
  std::string effect;
  std::string state;
  std::optional<double> radius;
  std::optional<std::array<std::uint8_t, 4>> color;
};

// A plain value record: copying it copies everything it holds, and nothing here checks one field
// against another, such as min_width against width. The defaults alone describe an 800 by 600
// decorated window with no label, url or title.
struct WindowSettings {
  std::string label;
  bool create_at_start = true;
  std::string url;  // a page of the compiled-in web UI
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  // Separate optionals: one coordinate can be set without the other, and 0 is a real position, not
  // a missing one.
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<ThemeChoice> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Default;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  // An absent list and a present but empty list are different states.
  std::optional<std::vector<WindowEffect>> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  // Three states: absent, true or false; testing the optional itself tells only whether it was
  // set, not its value.
  std::optional<bool> devtools;
  std::optional<std::array<std::uint8_t, 4>> background_color;  // R, G, B, A
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  // Exactly 16 bytes when present; an identifier of another length cannot be stored.
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;
};

// The window `main`.
WindowSettings main_window_settings();

}  // namespace quorvel::config
