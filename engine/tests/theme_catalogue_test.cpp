/*
 * Pins the built-in theme catalogue to a literal copy of its values, then checks the rules and
 * lookups built on it. The table is compared with builtin_themes() position by position, so order
 * matters as well as content. Further tests check that changing one returned list does not affect
 * the next, that theme_from_row derives the fields a row does not carry, and that find_theme
 * accepts only exact ids. A deliberate change to a theme therefore has to be made in the expected
 * table too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "theme/theme.h"
#include "theme/theme_rows.h"

namespace quorvel::theme {
namespace {

// One expected catalogue entry, written out in full rather than derived, so that a mistake in the
// derivation code cannot repeat itself here. The rows below are initialised by position: moving or
// inserting a field shifts their values, and neighbours of the same type would be swapped without
// a compile error.
struct ExpectedTheme {
  std::string_view id, name, primary, light_bg, light_tag, dark_text, title_color, body_color,
      rule_color;
  // Sizes and weights alternate for the three headings, then come four plain sizes. The first
  // row's 22, 800, 19, 800, 16, 800, 15, 15, 16, 14 reads as h1 22 at weight 800, h2 19 at 800, h3
  // 16 at 800, body 15, list 15, quote 16 and tip 14.
  int h1_size, h1_weight, h2_size, h2_weight, h3_size, h3_weight, body, list, quote, tip;
  bool minimal;
  // Compared with a member of Theme itself, while the other fields here are compared with its
  // meta.
  int style_variant;
  // Kept as a complete string because it does not follow from rule_color for each theme:
  // zen-whitespace uses 1.5px and weight 500, where ruvo-green uses 2px and 600.
  std::string_view underline_css;
};

// The whole catalogue, in order.
const ExpectedTheme kCatalogue[] = {
    {"ruvo-green",
     "翡翠",
     "#059669",
     "#ECFDF5",
     "#A7F3D0",
     "#065F46",
     "#065F46",
     "#374151",
     "#A7F3D0",
     22,
     800,
     19,
     800,
     16,
     800,
     15,
     15,
     16,
     14,
     false,
     0,
     "border-bottom:2px solid #A7F3D0;font-weight:600;"},
    {"red-white", "朱红",
     "#DC2626",   "#FEF2F2",
     "#FEE2E2",   "#991B1B",
     "#1C1917",   "#374151",
     "#FECACA",   22,
     800,         19,
     800,         16,
     800,         15,
     15,          16,
     14,          false,
     0,           "border-bottom:2px solid #FECACA;font-weight:600;"},
    {"graphite-minimal",
     "石墨",
     "#52525B",
     "#F5F5F5",
     "#E5E5E5",
     "#404040",
     "#1C1917",
     "#404040",
     "#52525B",
     22,
     800,
     19,
     800,
     16,
     800,
     15,
     15,
     16,
     14,
     true,
     4,
     "border-bottom:2px solid #52525B;font-weight:600;"},
    {"zen-whitespace",
     "灰绿",
     "#4A5D52",
     "#F4F7F5",
     "#B5C8BC",
     "#3A4A40",
     "#2F3D35",
     "#4A5D52",
     "#B5C8BC",
     22,
     800,
     19,
     800,
     16,
     800,
     15,
     15,
     16,
     14,
     true,
     4,
     "border-bottom:1.5px solid #B5C8BC;font-weight:500;"},
    {"ruvo-ticket",
     "碧绿",
     "#059669",
     "#ECFDF5",
     "#A7F3D0",
     "#065F46",
     "#065F46",
     "#374151",
     "#A7F3D0",
     22,
     800,
     19,
     800,
     16,
     800,
     15,
     15,
     16,
     14,
     false,
     0,
     "border-bottom:2px solid #A7F3D0;font-weight:600;"},
    {"olive-journal",
     "墨橙",
     "#1e1f23",
     "#FBF7F0",
     "#ed7b2f",
     "#1e1f23",
     "#1e1f23",
     "#3a3a3a",
     "#ed7b2f",
     22,
     800,
     19,
     800,
     16,
     800,
     15,
     15,
     16,
     14,
     false,
     5,
     "border-bottom:2px solid #ed7b2f;font-weight:600;"},
    {"tavin-white-porcelain",
     "白瓷",
     "#0066CC",
     "#F5F5F7",
     "#E8E8ED",
     "#1D1D1F",
     "#1D1D1F",
     "#2C2C2E",
     "#D2D2D7",
     30,
     800,
     22,
     760,
     17,
     720,
     17,
     17,
     19,
     16,
     false,
     1,
     "border-bottom:2px solid #D2D2D7;font-weight:700;"},
    {"tavin-blueprint",
     "蓝图",
     "#533AFD",
     "#F4F7FB",
     "#E8EDFF",
     "#1C1E54",
     "#0D253D",
     "#273951",
     "#D7DFEA",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     2,
     "border-bottom:2px solid #D7DFEA;font-weight:700;"},
    {"tavin-purple-line",
     "紫线",
     "#5E6AD2",
     "#F4F4F6",
     "#ECECF8",
     "#0D0E10",
     "#0D0E10",
     "#3A3A40",
     "#E6E6EA",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     3,
     "border-bottom:2px solid #E6E6EA;font-weight:700;"},
    {"tavin-ink-line",
     "墨线",
     "#000000",
     "#F7F7F7",
     "#EEEEEE",
     "#111111",
     "#111111",
     "#3F3F46",
     "#D4D4D8",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     true,
     4,
     "border-bottom:2px solid #D4D4D8;font-weight:700;"},
    {"tavin-clay",
     "陶土",
     "#CC785C",
     "#F5F0E8",
     "#EAD8CC",
     "#5A4E3C",
     "#141413",
     "#3D3D3A",
     "#E6DFD8",
     29,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     5,
     "border-bottom:2px solid #E6DFD8;font-weight:700;"},
    {"tavin-rice-paper",
     "宣纸",
     "#5645D4",
     "#FAFAF9",
     "#FFF2B2",
     "#37352F",
     "#252323",
     "#37352F",
     "#E6E3DF",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     6,
     "border-bottom:2px solid #E6E3DF;font-weight:700;"},
    {"tavin-red-annotation",
     "朱批",
     "#E3120B",
     "#F7F5F2",
     "#F9D8D5",
     "#111111",
     "#111111",
     "#2A2A2A",
     "#D9D4CD",
     30,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     7,
     "border-bottom:2px solid #D9D4CD;font-weight:700;"},
    {"tavin-apricot-paper",
     "杏纸",
     "#990F3D",
     "#FFF8F2",
     "#F2DDD1",
     "#262A33",
     "#262A33",
     "#4E4B48",
     "#D8C3B0",
     30,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     8,
     "border-bottom:2px solid #D8C3B0;font-weight:700;"},
    {"tavin-plain-paper",
     "素纸",
     "#111111",
     "#F5F5F5",
     "#E8E8E8",
     "#111111",
     "#111111",
     "#111111",
     "#CFCFCF",
     32,
     800,
     23,
     760,
     17,
     720,
     17,
     17,
     19,
     16,
     true,
     9,
     "border-bottom:2px solid #CFCFCF;font-weight:700;"},
    {"tavin-fluorite",
     "萤石",
     "#B7FF3C",
     "#151515",
     "#2A2A2A",
     "#F6FFE5",
     "#F6FFE5",
     "#E5E7EB",
     "#B7FF3C",
     30,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     10,
     "border-bottom:2px solid #B7FF3C;font-weight:700;"},
    {"tavin-neon", "霓虹",
     "#E6007A",    "#FFF4FB",
     "#DDFBFF",    "#151515",
     "#151515",    "#333333",
     "#151515",    30,
     800,          22,
     760,          17,
     720,          16,
     16,           18,
     15,           false,
     11,           "border-bottom:2px solid #151515;font-weight:700;"},
    {"tavin-orange-clay",
     "橙陶",
     "#F24E1E",
     "#F7F7F5",
     "#FFE3D8",
     "#0D0D0D",
     "#0D0D0D",
     "#1E1E1E",
     "#E6E6E6",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     12,
     "border-bottom:2px solid #E6E6E6;font-weight:700;"},
    {"tavin-cinnabar",
     "朱砂",
     "#C91010",
     "#FFF7F4",
     "#FAD9D4",
     "#1A1A1A",
     "#1A1A1A",
     "#333333",
     "#E8C7C2",
     30,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     13,
     "border-bottom:2px solid #E8C7C2;font-weight:700;"},
    {"tavin-gold-foil",
     "金箔",
     "#B88A45",
     "#F5F3EF",
     "#E8DDCA",
     "#26221D",
     "#1D1B18",
     "#45413B",
     "#CDBB9E",
     30,
     800,
     22,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     14,
     "border-bottom:2px solid #CDBB9E;font-weight:700;"},
    {"tavin-bamboo-slip",
     "竹简",
     "#756044",
     "#F7F1E5",
     "#E9DDC5",
     "#332B21",
     "#2A241C",
     "#4E4437",
     "#C8B797",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     true,
     15,
     "border-bottom:2px solid #C8B797;font-weight:700;"},
    {"tavin-green-letter",
     "青笺",
     "#2F6F5E",
     "#F2F8F4",
     "#D3F8B6",
     "#1F2933",
     "#1F2933",
     "#374151",
     "#BDD4C9",
     29,
     800,
     21,
     760,
     17,
     720,
     16,
     16,
     18,
     15,
     false,
     16,
     "border-bottom:2px solid #BDD4C9;font-weight:700;"},
};

TEST(ThemeCatalogue, HoldsEveryThemeWithEveryValueInOrder) {
  const std::vector<Theme> themes = builtin_themes();
  // This has to stop the test on a mismatch, since the loop below uses one index for both lists
  // and would read past the end of kCatalogue if there were more themes than rows.
  ASSERT_EQ(themes.size(), std::size(kCatalogue));
  // The literal count catches a theme being dropped from the catalogue and from the expected table
  // at the same time, which the comparison above would accept.
  ASSERT_EQ(themes.size(), 22u);
  EXPECT_EQ(themes.front().meta.id, "ruvo-green");
  for (std::size_t i = 0; i < themes.size(); ++i) {
    const ExpectedTheme& e = kCatalogue[i];
    const ThemeMeta& m = themes[i].meta;
    // The checks below are the same lines for each theme, so the id is added to the failure
    // message to tell which one differs.
    SCOPED_TRACE(std::string(e.id));
    EXPECT_EQ(m.id, e.id);
    EXPECT_EQ(m.name, e.name);
    EXPECT_EQ(m.primary, e.primary);
    EXPECT_EQ(m.light_bg, e.light_bg);
    EXPECT_EQ(m.light_tag, e.light_tag);
    EXPECT_EQ(m.dark_text, e.dark_text);
    EXPECT_EQ(m.title_color, e.title_color);
    EXPECT_EQ(m.body_color, e.body_color);
    EXPECT_EQ(m.rule_color, e.rule_color);
    EXPECT_EQ(m.h1_font_size, e.h1_size);
    EXPECT_EQ(m.h1_font_weight, e.h1_weight);
    EXPECT_EQ(m.h2_font_size, e.h2_size);
    EXPECT_EQ(m.h2_font_weight, e.h2_weight);
    EXPECT_EQ(m.h3_font_size, e.h3_size);
    EXPECT_EQ(m.h3_font_weight, e.h3_weight);
    EXPECT_EQ(m.body_font_size, e.body);
    EXPECT_EQ(m.list_font_size, e.list);
    EXPECT_EQ(m.quote_font_size, e.quote);
    EXPECT_EQ(m.tip_font_size, e.tip);
    EXPECT_EQ(m.minimal, e.minimal);
    EXPECT_EQ(themes[i].style_variant, e.style_variant);
    EXPECT_EQ(m.underline_css, e.underline_css);
  }
}

// A set drops duplicates, so its size equals the list's only when no two themes share an id. The
// second half changes one returned list and asks for another, which must not show the changes.
TEST(ThemeCatalogue, IdsAreUniqueAndTheListIsBuiltAfresh) {
  std::vector<Theme> first = builtin_themes();
  std::set<std::string> ids;
  for (const Theme& theme : first) ids.insert(theme.meta.id);
  EXPECT_EQ(ids.size(), first.size());
  // Overwrites the first theme's colour and removes the last theme, leaving 21 entries in this
  // list. The next call must still give 22 entries and the original #059669.
  first[0].meta.primary = "#000000";
  first.pop_back();
  const std::vector<Theme> second = builtin_themes();
  EXPECT_EQ(second.size(), 22u);
  EXPECT_EQ(second[0].meta.primary, "#059669");
}

// Checks relations between fields instead of fixed values, so a new theme with this prefix is
// covered without a change here. The relations are specific to the prefix: ruvo-green, for
// example, has body 15 and quote 16, which would break the quote rule.
TEST(ThemeCatalogue, ImageryThemesFollowTheirRules) {
  for (const Theme& theme : builtin_themes()) {
    const ThemeMeta& m = theme.meta;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that does not scan the rest of the id. Of the 22 catalogue entries it leaves 16.
    if (m.id.rfind("tavin-", 0) != 0) continue;
    SCOPED_TRACE(m.id);
    EXPECT_EQ(m.underline_css, "border-bottom:2px solid " + m.rule_color + ";font-weight:700;");
    // With a body size of 17, as in tavin-white-porcelain, the quote size is 19, the tip size 16
    // and the list size 17.
    EXPECT_EQ(m.quote_font_size, m.body_font_size + 2);
    EXPECT_EQ(m.tip_font_size, m.body_font_size - 1);
    EXPECT_EQ(m.list_font_size, m.body_font_size);
  }
}

// A row holds the id, the name, seven colours, the variant and three sizes. What is left of the
// theme, namely the minimal flag, the weights, the h3, list, quote and tip sizes and the
// underline, has to come out of theme_from_row.
TEST(ThemeFromRow, DerivesTheRemainingFields) {
  struct Case {
    std::uint8_t variant;
    bool minimal;
  };
  // The row has no minimal flag, so it must follow from the variant. Variants 4, 9 and 15 are
  // expected to be minimal, in line with the tavin- entries of the catalogue, and neighbours such
  // as 5, 10, 14 and 16 guard against a range test standing in for the exact values.
  const Case cases[] = {{1, false},  {4, true},   {5, false}, {9, true},
                        {10, false}, {14, false}, {15, true}, {16, false}};
  for (const Case& c : cases) {
    // The sizes 31, 24 and 18 are used by no catalogue entry for h1, h2 and body, so a value
    // copied from an existing theme would not pass. The seven colours all differ, which exposes
    // two swapped fields.
    const ThemeRow row{"tavin-x", "名字",    "#111111", "#222222", "#333333", "#444444", "#555555",
                       "#666666", "#777777", c.variant, 31,        24,        18};
    const Theme theme = theme_from_row(row);
    const ThemeMeta& m = theme.meta;
    // Converted to int because a std::uint8_t would be printed as a character, and these small
    // values are mostly unprintable.
    SCOPED_TRACE(int(c.variant));
    EXPECT_EQ(theme.style_variant, c.variant);
    EXPECT_EQ(m.minimal, c.minimal);
    EXPECT_EQ(m.id, "tavin-x");
    EXPECT_EQ(m.name, "名字");
    EXPECT_EQ(m.primary, "#111111");
    EXPECT_EQ(m.light_bg, "#222222");
    EXPECT_EQ(m.light_tag, "#333333");
    EXPECT_EQ(m.dark_text, "#444444");
    EXPECT_EQ(m.title_color, "#555555");
    EXPECT_EQ(m.body_color, "#666666");
    EXPECT_EQ(m.rule_color, "#777777");
    EXPECT_EQ(m.h1_font_size, 31);
    // The heading weights 800, 760 and 720 and the h3 size of 17 are the same whatever the row
    // says; only the h1 and h2 sizes are taken from it.
    EXPECT_EQ(m.h1_font_weight, 800);
    EXPECT_EQ(m.h2_font_size, 24);
    EXPECT_EQ(m.h2_font_weight, 760);
    EXPECT_EQ(m.h3_font_size, 17);
    EXPECT_EQ(m.h3_font_weight, 720);
    EXPECT_EQ(m.body_font_size, 18);
    EXPECT_EQ(m.list_font_size, 18);
    // Derived from the row's body size of 18: two more for quotes, and one less for tips on the
    // next line.
    EXPECT_EQ(m.quote_font_size, 20);
    EXPECT_EQ(m.tip_font_size, 17);
    EXPECT_EQ(m.underline_css, "border-bottom:2px solid #777777;font-weight:700;");
  }
}

// The lookup must not fold case, trim white space or accept a prefix. The failing ids are near
// misses of a real one, plus the empty string, and each must give an empty optional rather than a
// fallback theme.
TEST(FindTheme, MatchesIdsByteForByte) {
  struct Case {
    std::string_view id;
    bool found;
  };
  const Case cases[] = {
      {"ruvo-green", true},
      {"tavin-green-letter", true},
      {"olive-journal", true},
      {"Ruvo-Green", false},
      {"RUVO-GREEN", false},
      {" ruvo-green", false},
      {"ruvo-green ", false},
      {"ruvo-green\n", false},
      {"", false},
      {"ruvo", false},
      {"tavin-", false},
  };
  for (const Case& c : cases) {
    const std::optional<Theme> theme = find_theme(c.id);
    EXPECT_EQ(theme.has_value(), c.found) << "'" << c.id << "'";
    // The check above does not stop the test when it fails, so the optional is tested again before
    // it is dereferenced.
    if (theme) {
      EXPECT_EQ(theme->meta.id, c.id);
    }
  }
  for (const Theme& theme : builtin_themes()) {
    // Compares the optional with the whole theme. An empty optional is unequal to any theme, so an
    // id that is not found fails here without being dereferenced, and a lookup returning the wrong
    // entry fails as well.
    EXPECT_EQ(find_theme(theme.meta.id), theme) << theme.meta.id;
  }
}

// Ties two catalogue entries together: a change to ruvo-green has to be made to ruvo-ticket as
// well, or this fails.
TEST(FindTheme, TicketRepeatsTheDefaultThemeUnderItsOwnIdAndName) {
  const std::optional<Theme> ticket = find_theme("ruvo-ticket");
  const std::optional<Theme> green = find_theme("ruvo-green");
  // Stops the test if either lookup came back empty, because the lines below dereference both.
  ASSERT_TRUE(ticket && green);
  EXPECT_EQ(ticket->meta.id, "ruvo-ticket");
  EXPECT_EQ(ticket->meta.name, "碧绿");
  // Copies the green theme, gives the copy the ticket's id and name, and compares the two as
  // wholes. Any other difference that Theme's equality sees makes the test fail, with no need to
  // list the fields here.
  Theme renamed = *green;
  renamed.meta.id = ticket->meta.id;
  renamed.meta.name = ticket->meta.name;
  EXPECT_EQ(*ticket, renamed);
}

}  // namespace
}  // namespace quorvel::theme
