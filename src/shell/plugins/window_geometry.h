// Window sizes as the page sends them: {"Logical": {width, height}} in logical pixels or
// {"Physical": {width, height}} in device pixels, turned into the logical pixels of GTK.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

namespace quorvel::shell {

struct LogicalSize {
  int width = 0;
  int height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// The largest side a window may ask for (X11 keeps window sizes in 16 bits).
inline constexpr int kMaxWindowSide = 32767;

// A size of at least `min_side` on each side, rounded to whole logical pixels; otherwise the
// reason. `scale` is the window's device pixels per logical pixel.
std::variant<LogicalSize, std::string> read_window_size(const nlohmann::json& value, int scale,
                                                        int min_side);

// Minimum and maximum sizes in force; GTK takes both in one call, so both are kept.
struct SizeLimits {
  std::optional<LogicalSize> min;
  std::optional<LogicalSize> max;
};

}  // namespace quorvel::shell
