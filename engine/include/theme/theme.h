// The article theme record and the built-in catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::theme {

// One theme, fields in their declared (JSON) order.
struct ThemeMeta {
  std::string id;
  std::string name;
  std::string primary;
  std::string light_bg;
  std::string light_tag;
  std::string dark_text;
  std::string title_color;
  std::uint16_t h1_font_size = 0;
  std::uint16_t h1_font_weight = 0;
  std::uint16_t h2_font_size = 0;
  std::uint16_t h2_font_weight = 0;
  std::uint16_t h3_font_size = 0;
  std::uint16_t h3_font_weight = 0;
  std::uint16_t body_font_size = 0;
  std::uint16_t list_font_size = 0;
  std::uint16_t quote_font_size = 0;
  std::uint16_t tip_font_size = 0;
  std::string body_color;
  std::string rule_color;
  std::string underline_css;
  bool minimal = false;
  bool operator==(const ThemeMeta&) const = default;
};

// A catalogue theme: the record plus its layout variant (0..16), which never travels as JSON.
struct Theme {
  ThemeMeta meta;
  std::uint8_t style_variant = 0;
  bool operator==(const Theme&) const = default;
};

// The 22 built-in themes in catalogue order; the first is the default. Built afresh per call.
std::vector<Theme> builtin_themes();

// The first theme whose id equals `id` byte for byte.
std::optional<Theme> find_theme(std::string_view id);

}  // namespace quorvel::theme
