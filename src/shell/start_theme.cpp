#include "shell/start_theme.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::shell {
namespace {

// A hint is one word on a line, "light\n" the longest: a longer file is not ours.
constexpr std::size_t kMaxHintBytes = 6;

constexpr StartColour rgb(unsigned value) {
  return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0,
          1.0};
}

}  // namespace

StartColour page_background(PageTheme theme) {
  return theme == PageTheme::Dark ? rgb(0x1a1a2e) : rgb(0xf8f9fa);
}

PageTheme theme_of_colour(double red, double green, double blue) {
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue < 0.5 ? PageTheme::Dark : PageTheme::Light;
}

StartColour start_colour(const std::optional<std::array<std::uint8_t, 4>>& configured,
                         std::optional<PageTheme> last_drawn) {
  if (configured) {
    const auto& [r, g, b, a] = *configured;
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  return page_background(last_drawn.value_or(PageTheme::Dark));
}

std::string_view theme_hint_text(PageTheme theme) {
  return theme == PageTheme::Dark ? "dark\n" : "light\n";
}

std::optional<PageTheme> parse_theme_hint(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text == "dark") return PageTheme::Dark;
  if (text == "light") return PageTheme::Light;
  return std::nullopt;
}

std::string theme_hint_path(std::string_view config_dir, std::string_view identifier) {
  return std::string(config_dir) + "/" + std::string(identifier) + "/window-theme";
}

std::optional<PageTheme> load_theme_hint(const std::string& path) {
  // Read before the window shows: a pipe, a device or a link in the file's place must not
  // hold the start, so the file is opened without waiting and only a regular one is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  char buffer[kMaxHintBytes + 1];
  std::size_t size = 0;
  bool read_whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  while (read_whole && size < sizeof buffer) {
    const ssize_t n = read(fd, buffer + size, sizeof buffer - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read_whole = n == 0;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  if (!read_whole || size > kMaxHintBytes) return std::nullopt;
  return parse_theme_hint(std::string_view(buffer, size));
}

bool store_theme_hint(const std::string& path, PageTheme theme) {
  gchar* folder = g_path_get_dirname(path.c_str());
  const bool has_folder = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  if (!has_folder) return false;
  const std::string_view text = theme_hint_text(theme);
  return g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                             nullptr) != FALSE;
}

}  // namespace quorvel::shell
