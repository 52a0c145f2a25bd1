// The two forms of a keyword set choose the same keywords.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.h"
#include "theme/keyword_matcher.h"

namespace quorvel::theme {
namespace {

// Reduces the result to position and length, so both forms can be compared even if their keyword
// numbering differs.
std::vector<std::pair<std::size_t, std::size_t>> chosen(const KeywordSet& set,
                                                        std::string_view text) {
  std::vector<KeywordStart> starts;
  emphasised_keywords(set, text, starts);
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const KeywordStart& s : starts) out.emplace_back(s.pos, s.length);
  return out;
}

TEST(KeywordSet, ShortListAndMatcherAgree) {
  std::mt19937 rng(5);
  // Mixes characters of one, three and four UTF-8 bytes, so a slip between byte and character
  // counts would show up as a difference.
  const std::vector<std::string> alphabet = {"a", "b", "北", "京", "\u212A", "\xF0\x9F\x98\x80"};
  auto random_text = [&](std::size_t max_chars) {
    std::string s;
    for (std::size_t n = std::uniform_int_distribution<std::size_t>(0, max_chars)(rng); n > 0;
         --n) {
      s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    }
    return s;
  };
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::string> keywords;
    // Up to six keywords of up to four characters, at most 16 bytes each, stay within what the
    // short form accepts, so it must exist below. Empty, one-character and repeated keywords occur
    // as well.
    for (std::size_t k = std::uniform_int_distribution<std::size_t>(0, 6)(rng); k > 0; --k) {
      keywords.push_back(random_text(4));
    }
    const std::string text = random_text(40);
    const KeywordMatcher matcher = build_keyword_matcher(keywords);
    const std::optional<KeywordSet> short_set =
        short_keyword_set(std::vector<std::string_view>(keywords.begin(), keywords.end()));
    ASSERT_TRUE(short_set.has_value());
    EXPECT_EQ(short_set->active, matcher.active);
    ASSERT_EQ(chosen(*short_set, text), chosen(keyword_set(matcher), text)) << text;
  }
}

TEST(KeywordSet, IllFormedTextGoesThroughTheMatcherAsReplacementCharacters) {
  // The text literal below is split before b because a hex escape takes in all hex digits that
  // follow it.
  const KeywordMatcher matcher = build_keyword_matcher({"\xEF\xBF\xBD\xEF\xBF\xBD"});
  // Two ill-formed bytes read as two U+FFFD.
  EXPECT_EQ(chosen(keyword_set(matcher),
                   "a\xFF\xFE"
                   "b"),
            (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}}));
}

TEST(KeywordSet, LongListsNeedTheMatcher) {
  std::vector<std::string> many;
  // Nine distinct usable keywords are too many for the short form. In the last check nine single
  // letters drop out and the two "ab" count once.
  for (int i = 0; i < 9; ++i) many.push_back("k" + std::to_string(i));
  EXPECT_FALSE(
      short_keyword_set(std::vector<std::string_view>(many.begin(), many.end())).has_value());
  // Length is limited as well as number: one keyword of 300 characters is refused.
  const std::string huge(300, 'x');
  EXPECT_FALSE(short_keyword_set({huge}).has_value());
  // Unusable and repeated keywords do not count.
  EXPECT_TRUE(
      short_keyword_set({"a", "b", "c", "d", "e", "f", "g", "h", "i", "ab", "ab"}).has_value());
}

}  // namespace
}  // namespace quorvel::theme
