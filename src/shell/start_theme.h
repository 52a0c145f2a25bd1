// The window's colour before the page's first frame: the colour theme the page drew last,
// kept by the shell in a small file of its own under the app's config folder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::shell {

enum class PageTheme { Dark, Light };

struct StartColour {
  double red, green, blue, alpha;  // 0 to 1
};

// The page's background (--bg-primary of web/src/styles.css) in `theme`.
StartColour page_background(PageTheme theme);

// Dark or light by the colour's relative luminance, as the page's theme colour is read.
PageTheme theme_of_colour(double red, double green, double blue);

// The window's colour until the page draws: the configured background colour (R, G, B, A),
// else the background of the theme the page drew last, else of its first-start theme, dark.
StartColour start_colour(const std::optional<std::array<std::uint8_t, 4>>& configured,
                         std::optional<PageTheme> last_drawn);

// The hint file's text and its reading: "dark" or "light" on one line; anything else is no
// hint.
std::string_view theme_hint_text(PageTheme theme);
std::optional<PageTheme> parse_theme_hint(std::string_view text);

// CONFIG_DIR/IDENTIFIER/window-theme.
std::string theme_hint_path(std::string_view config_dir, std::string_view identifier);

// Reads the hint at `path` without waiting on it: a missing, unreadable or foreign file, and
// anything there but a regular file (a link, a pipe, a device, a folder), is no hint.
std::optional<PageTheme> load_theme_hint(const std::string& path);

// Writes the hint at `path` whole or not at all (a new file renamed into place), making its
// folder (mode 0700) when missing. False when it could not be written.
bool store_theme_hint(const std::string& path, PageTheme theme);

}  // namespace quorvel::shell
