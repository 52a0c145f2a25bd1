// The default window icon: the 32 × 32 image of the icon set as RGBA rows, top to bottom,
// generated at build time from icons/32x32.png.
#pragma once

#include <cstdint>
#include <span>

namespace quorvel::config {

struct WindowIcon {
  unsigned width = 0;
  unsigned height = 0;
  std::span<const std::uint8_t> rgba;
};

WindowIcon default_window_icon();

}  // namespace quorvel::config
