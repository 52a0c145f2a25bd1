/*
 * Turns two constexpr tables of colours and sizes into complete Theme values and looks one up by
 * id. Base rows go through theme_from_base_row, which adds one fixed set of sizes and weights;
 * imagery rows go through theme_from_row, which derives several values from the row.
 * builtin_themes joins both kinds in catalogue order and slips in one extra theme copied from the
 * first. find_theme searches that list, so it knows exactly the themes builtin_themes returns. No
 * list is kept between calls: each call builds its own.
 */
#include <array>
#include <string>

#include "theme/theme.h"
#include "theme/theme_rows.h"
#include "theme/variant_look.h"

namespace quorvel::theme {
namespace {

// A base theme: written out field by field; all share the same sizes and weights.
struct BaseRow {
  std::string_view id;
  std::string_view name;
  // The rows are filled by position, and the seven colours from here to rule_color are all
  // strings. Two swapped values would still compile and only show as wrong colours, so keep the
  // order of the fields and of each row the same.
  std::string_view primary;
  std::string_view light_bg;
  std::string_view light_tag;
  std::string_view dark_text;
  std::string_view title_color;
  std::string_view body_color;
  std::string_view rule_color;
  // Whole CSS declarations, each ended by a semicolon. The inline span renderer puts this text
  // unescaped into a double-quoted style attribute, so it must not contain a double quote.
  std::string_view underline_css;
  bool minimal;
  std::uint8_t style_variant;
};

// The first row is the default theme, which builtin_themes also copies for the ticket entry, so
// moving another row to the front changes both. The array size must match the number of rows: with
// too few, the remaining elements would become themes with empty ids and colours.
constexpr std::array<BaseRow, 5> kBaseRows{{
    {"ruvo-green", "翡翠", "#059669", "#ECFDF5", "#A7F3D0", "#065F46", "#065F46", "#374151",
     "#A7F3D0", "border-bottom:2px solid #A7F3D0;font-weight:600;", false, 0},
    {"red-white", "朱红", "#DC2626", "#FEF2F2", "#FEE2E2", "#991B1B", "#1C1917", "#374151",
     "#FECACA", "border-bottom:2px solid #FECACA;font-weight:600;", false, 0},
    {"graphite-minimal", "石墨", "#52525B", "#F5F5F5", "#E5E5E5", "#404040", "#1C1917", "#404040",
     "#52525B", "border-bottom:2px solid #52525B;font-weight:600;", true, 4},
    {"zen-whitespace", "灰绿", "#4A5D52", "#F4F7F5", "#B5C8BC", "#3A4A40", "#2F3D35", "#4A5D52",
     "#B5C8BC", "border-bottom:1.5px solid #B5C8BC;font-weight:500;", true, 4},
    {"olive-journal", "墨橙", "#1e1f23", "#FBF7F0", "#ed7b2f", "#1e1f23", "#1e1f23", "#3a3a3a",
     "#ed7b2f", "border-bottom:2px solid #ed7b2f;font-weight:600;", false, 5},
}};

// `ruvo-ticket` repeats the default theme's values under its own id and name.
constexpr std::string_view kTicketId = "ruvo-ticket";
constexpr std::string_view kTicketName = "碧绿";
// Must stay from 1 to kBaseRows.size() - 1. At 0 there would be no first theme to copy yet, and at
// 5 or more the loop would never reach it and the ticket theme would be left out.
constexpr std::size_t kTicketPosition = 4;  // after zen-whitespace, before olive-journal

// These rows give their own sizes but no underline CSS and no minimal flag; theme_from_row works
// out both.
constexpr std::array<ThemeRow, 16> kImageryRows{{
    {"tavin-white-porcelain", "白瓷", "#0066CC", "#F5F5F7", "#E8E8ED", "#1D1D1F", "#1D1D1F",
     "#2C2C2E", "#D2D2D7", 1, 30, 22, 17},
    {"tavin-blueprint", "蓝图", "#533AFD", "#F4F7FB", "#E8EDFF", "#1C1E54", "#0D253D", "#273951",
     "#D7DFEA", 2, 29, 21, 16},
    {"tavin-purple-line", "紫线", "#5E6AD2", "#F4F4F6", "#ECECF8", "#0D0E10", "#0D0E10", "#3A3A40",
     "#E6E6EA", 3, 29, 21, 16},
    {"tavin-ink-line", "墨线", "#000000", "#F7F7F7", "#EEEEEE", "#111111", "#111111", "#3F3F46",
     "#D4D4D8", 4, 29, 21, 16},
    {"tavin-clay", "陶土", "#CC785C", "#F5F0E8", "#EAD8CC", "#5A4E3C", "#141413", "#3D3D3A",
     "#E6DFD8", 5, 29, 22, 16},
    {"tavin-rice-paper", "宣纸", "#5645D4", "#FAFAF9", "#FFF2B2", "#37352F", "#252323", "#37352F",
     "#E6E3DF", 6, 29, 21, 16},
    {"tavin-red-annotation", "朱批", "#E3120B", "#F7F5F2", "#F9D8D5", "#111111", "#111111",
     "#2A2A2A", "#D9D4CD", 7, 30, 22, 16},
    {"tavin-apricot-paper", "杏纸", "#990F3D", "#FFF8F2", "#F2DDD1", "#262A33", "#262A33",
     "#4E4B48", "#D8C3B0", 8, 30, 22, 16},
    {"tavin-plain-paper", "素纸", "#111111", "#F5F5F5", "#E8E8E8", "#111111", "#111111", "#111111",
     "#CFCFCF", 9, 32, 23, 17},
    {"tavin-fluorite", "萤石", "#B7FF3C", "#151515", "#2A2A2A", "#F6FFE5", "#F6FFE5", "#E5E7EB",
     "#B7FF3C", 10, 30, 22, 16},
    {"tavin-neon", "霓虹", "#E6007A", "#FFF4FB", "#DDFBFF", "#151515", "#151515", "#333333",
     "#151515", 11, 30, 22, 16},
    {"tavin-orange-clay", "橙陶", "#F24E1E", "#F7F7F5", "#FFE3D8", "#0D0D0D", "#0D0D0D", "#1E1E1E",
     "#E6E6E6", 12, 29, 21, 16},
    {"tavin-cinnabar", "朱砂", "#C91010", "#FFF7F4", "#FAD9D4", "#1A1A1A", "#1A1A1A", "#333333",
     "#E8C7C2", 13, 30, 22, 16},
    {"tavin-gold-foil", "金箔", "#B88A45", "#F5F3EF", "#E8DDCA", "#26221D", "#1D1B18", "#45413B",
     "#CDBB9E", 14, 30, 22, 16},
    {"tavin-bamboo-slip", "竹简", "#756044", "#F7F1E5", "#E9DDC5", "#332B21", "#2A241C", "#4E4437",
     "#C8B797", 15, 29, 21, 16},
    {"tavin-green-letter", "青笺", "#2F6F5E", "#F2F8F4", "#D3F8B6", "#1F2933", "#1F2933", "#374151",
     "#BDD4C9", 16, 29, 21, 16},
}};

// The id, name and seven colours, which both kinds of row spell out.
template <typename Row>
void copy_names_and_colours(ThemeMeta& m, const Row& row) {
  // Row is a template parameter because BaseRow and ThemeRow are unrelated types that merely use
  // the same field names. A colour added to one must be added to the other, or this stops
  // compiling.
  m.id = row.id;
  m.name = row.name;
  m.primary = row.primary;
  m.light_bg = row.light_bg;
  m.light_tag = row.light_tag;
  m.dark_text = row.dark_text;
  m.title_color = row.title_color;
  m.body_color = row.body_color;
  m.rule_color = row.rule_color;
}

Theme theme_from_base_row(const BaseRow& row) {
  Theme theme;
  ThemeMeta& m = theme.meta;
  copy_names_and_colours(m, row);
  m.h1_font_size = 22;
  m.h1_font_weight = 800;
  m.h2_font_size = 19;
  m.h2_font_weight = 800;
  m.h3_font_size = 16;
  m.h3_font_weight = 800;
  m.body_font_size = 15;
  m.list_font_size = 15;
  m.quote_font_size = 16;
  m.tip_font_size = 14;
  m.underline_css = row.underline_css;
  m.minimal = row.minimal;
  theme.style_variant = row.style_variant;
  return theme;
}

}  // namespace

// Builds a theme from a row that gives the title, h2 and body sizes. List, quote and tip sizes
// follow the body size, while the h3 size and all the weights are fixed here.
Theme theme_from_row(const ThemeRow& row) {
  Theme theme;
  ThemeMeta& m = theme.meta;
  copy_names_and_colours(m, row);
  m.h1_font_size = row.title_size;
  m.h1_font_weight = 800;
  m.h2_font_size = row.h2_size;
  m.h2_font_weight = 760;
  m.h3_font_size = 17;
  m.h3_font_weight = 720;
  m.body_font_size = row.body_size;
  m.list_font_size = row.body_size;
  // With a body size of 16, quotes get 18 and tips 15. The sums are computed as int, so the casts
  // make the narrowing explicit.
  m.quote_font_size = static_cast<std::uint16_t>(row.body_size + 2);
  m.tip_font_size = static_cast<std::uint16_t>(row.body_size - 1);
  // The exact length for a #RRGGBB colour: 24 characters before it, 7 for the colour and 17 after
  // it.
  m.underline_css.reserve(48);
  m.underline_css.append("border-bottom:2px solid ");
  m.underline_css.append(row.rule_color);
  m.underline_css.append(";font-weight:700;");
  // Taken from the look of the style variant, unlike a base row, which states the flag itself.
  m.minimal = variant_look(row.style_variant).minimal;
  theme.style_variant = row.style_variant;
  return theme;
}

std::vector<Theme> builtin_themes() {
  std::vector<Theme> themes;
  // Five base themes, the ticket theme and sixteen imagery themes make 22.
  themes.reserve(kBaseRows.size() + 1 + kImageryRows.size());
  for (std::size_t i = 0; i < kBaseRows.size(); ++i) {
    if (i == kTicketPosition) {
      // A copy, since the first theme must stay in the list unchanged; only id and name are then
      // replaced.
      Theme ticket = themes.front();
      ticket.meta.id = kTicketId;
      ticket.meta.name = kTicketName;
      themes.push_back(std::move(ticket));
    }
    themes.push_back(theme_from_base_row(kBaseRows[i]));
  }
  for (const ThemeRow& row : kImageryRows) themes.push_back(theme_from_row(row));
  return themes;
}

// Compares ids exactly and returns nothing for an unknown one. Each call builds the whole
// catalogue first, so a caller that needs many themes does less work by keeping one list.
std::optional<Theme> find_theme(std::string_view id) {
  for (Theme& theme : builtin_themes()) {
    // The list is a temporary that ends with this call, so the match can be moved out. Because
    // theme is a reference, a plain return would copy it.
    if (theme.meta.id == id) return std::move(theme);
  }
  return std::nullopt;
}

}  // namespace quorvel::theme
