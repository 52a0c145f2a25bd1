// The compact row from which an imagery theme of the catalogue is built.
#pragma once

#include <cstdint>
#include <string_view>

#include "theme/theme.h"

namespace quorvel::theme {

struct ThemeRow {
  std::string_view id;
  std::string_view name;
  std::string_view primary;
  std::string_view light_bg;
  std::string_view light_tag;
  std::string_view dark_text;
  std::string_view title_color;
  std::string_view body_color;
  std::string_view rule_color;
  std::uint8_t style_variant;
  std::uint16_t title_size;
  std::uint16_t h2_size;
  std::uint16_t body_size;
};

Theme theme_from_row(const ThemeRow& row);

}  // namespace quorvel::theme
