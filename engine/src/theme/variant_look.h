// What each layout variant of the catalogue changes in an article, one named row per variant.
#pragma once

#include <array>
#include <cstdint>

namespace quorvel::theme {

enum class HeadingLook { Badge, Underlined, LeftBar, TopRule };
enum class QuoteLook { Box, Centered, LeftBar };

struct VariantLook {
  HeadingLook heading = HeadingLook::Badge;  // level-2 headings
  QuoteLook quote = QuoteLook::Box;
  bool serif = false;    // serif font for the whole article
  bool tinted = false;   // the article sits on the theme's light background
  bool minimal = false;  // the `minimal` flag of an imagery theme with this variant
};

inline constexpr std::array<VariantLook, 17> kVariantLooks{{
    /* 0 */ {},
    /* 1 */ {},
    /* 2 */ {},
    /* 3 */ {},
    /* 4 */ {HeadingLook::LeftBar, QuoteLook::Box, false, false, true},
    /* 5 */ {},
    /* 6 */ {},
    /* 7 */ {HeadingLook::TopRule, QuoteLook::Centered, false, false, false},
    /* 8 */ {HeadingLook::Underlined, QuoteLook::Box, true, false, false},
    /* 9 */ {HeadingLook::Underlined, QuoteLook::LeftBar, true, false, true},
    /* 10 */ {HeadingLook::Badge, QuoteLook::Box, false, true, false},
    /* 11 */ {},
    /* 12 */ {},
    /* 13 */ {HeadingLook::TopRule, QuoteLook::Centered, false, false, false},
    /* 14 */ {HeadingLook::Underlined, QuoteLook::Box, true, false, false},
    /* 15 */ {HeadingLook::LeftBar, QuoteLook::LeftBar, true, false, true},
    /* 16 */ {HeadingLook::LeftBar, QuoteLook::Box, false, false, false},
}};

// The row of `variant`; a number past the table looks like variant 0.
constexpr const VariantLook& variant_look(std::uint8_t variant) {
  return variant < kVariantLooks.size() ? kVariantLooks[variant] : kVariantLooks[0];
}

}  // namespace quorvel::theme
