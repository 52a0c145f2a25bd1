// The window's light or dark theme: the window's own setting, else the system's preference.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "config/window_settings.h"

namespace quorvel::shell {

// What the system says: the desktop portal's colour scheme (org.freedesktop.appearance
// color-scheme: 0 no preference, 1 dark, 2 light), GTK's theme name and GTK's own
// prefer-dark switch as the session set it (before the shell follows the page's colour).
struct SystemThemeHints {
  std::optional<std::uint32_t> portal_color_scheme;
  std::string_view gtk_theme_name;
  bool gtk_prefers_dark = false;
};

// "light" or "dark".
std::string_view window_theme(std::optional<config::ThemeChoice> configured,
                              const SystemThemeHints& system);

}  // namespace quorvel::shell
