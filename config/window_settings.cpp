/*
 * Fills the record of the main window, starting from the defaults of WindowSettings and then
 * assigning fields by name. Many lines restate a default; label, url, title, center, size, minimum
 * size and decorations change one. Optionals not assigned here, such as the maximum size and
 * theme, stay empty.
 */
#include "window_settings.h"

#include "identity.h"

namespace quorvel::config {

WindowSettings main_window_settings() {
  WindowSettings window;
  window.label = "main";
  window.create_at_start = true;
  window.url = std::string(kStartPage);
  window.drag_drop_enabled = true;
  // x and y stay empty, so the record gives no explicit position beside this.
  window.center = true;
  window.width = 1440;
  window.height = 1000;
  window.min_width = 900;
  window.min_height = 600;
  window.resizable = true;
  window.maximizable = true;
  window.minimizable = true;
  window.closable = true;
  window.title = std::string(kProductName);
  window.fullscreen = false;
  window.focus = true;
  window.focusable = true;
  window.transparent = false;
  window.maximized = false;
  window.visible = true;
  window.decorations = false;  // the web UI draws its own title bar
  window.skip_taskbar = false;
  window.title_bar_style = TitleBarStyle::Default;
  window.shadow = true;
  window.incognito = false;  // persistent profile
  window.zoom_hotkeys_enabled = false;
  window.browser_extensions_enabled = false;
  window.use_https_scheme = false;
  window.javascript_disabled = false;
  window.allow_link_preview = true;
  window.scroll_bar_style = ScrollBarStyle::Default;
  window.general_autofill_enabled = true;
  return window;
}

}  // namespace quorvel::config
