/*
 * Maps free text to a card category by comparing its sanitized, lower-cased form with a table of
 * English and Chinese words. The whole text must equal a word: "Tech" gives Tech, while "tech
 * news" falls through to Lifestyle.
 */
#include <array>
#include <string>

#include "lumaro/planner.h"
#include "text/text.h"

namespace quorvel::lumaro {
namespace {

struct CategoryWord {
  std::string_view word;
  CardCategory category;
};

// No word occurs twice, so the order does not affect the result. An entry with upper-case letters
// would not match, since the input is lower-cased first.
constexpr std::array<CategoryWord, 17> kCategoryWords = {{
    {"tech", CardCategory::Tech},
    {"技术", CardCategory::Tech},
    {"科技", CardCategory::Tech},
    {"finance", CardCategory::Finance},
    {"财经", CardCategory::Finance},
    {"金融", CardCategory::Finance},
    {"food", CardCategory::Food},
    {"美食", CardCategory::Food},
    {"travel", CardCategory::Travel},
    {"旅行", CardCategory::Travel},
    {"quote", CardCategory::Quote},
    {"金句", CardCategory::Quote},
    {"语录", CardCategory::Quote},
    {"list", CardCategory::List},
    {"清单", CardCategory::List},
    {"comparison", CardCategory::Comparison},
    {"对比", CardCategory::Comparison},
}};

}  // namespace

CardCategory parse_card_category(std::string_view text) {
  const std::string lower = text::to_lower(text::sanitize_utf8(text));
  // Every other text, "lifestyle" and "生活" among them, is Lifestyle.
  for (const CategoryWord& entry : kCategoryWords) {
    if (lower == entry.word) return entry.category;
  }
  return CardCategory::Lifestyle;
}

}  // namespace quorvel::lumaro
