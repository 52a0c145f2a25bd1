/*
 * Exercises the keyword matcher with fixed cases, a brute-force comparison and two large inputs.
 * Each test builds a matcher from UTF-8 keywords and runs it over decoded text, which yields one
 * entry per code point: an index into the matcher's own keyword list, or -1. Those indices count
 * usable, distinct keywords, so they can differ from positions in the list passed in. The random
 * test turns indices back into keyword text, because the reference search knows nothing of
 * indices.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.h"
#include "theme/keyword_matcher.h"

namespace quorvel::theme {
namespace {

// The keyword text that wins at each position, or "" for none.
std::vector<std::u32string> winners(const KeywordMatcher& matcher, const std::u32string& text) {
  const std::vector<std::int32_t> starts = longest_keyword_starts(matcher, text);
  EXPECT_EQ(starts.size(), text.size());
  std::vector<std::u32string> out;
  for (std::int32_t k : starts) {
    if (k < 0) {
      out.emplace_back();
    } else {
      // A bad index is reported here, but EXPECT does not stop the function, so the lookup below
      // still runs.
      EXPECT_LT(static_cast<std::size_t>(k), matcher.keywords.size());
      out.push_back(matcher.keywords[static_cast<std::size_t>(k)]);
    }
  }
  return out;
}

// Straightforward reference: try every keyword at every position.
std::vector<std::u32string> naive_winners(const std::vector<std::string>& keywords,
                                          const std::u32string& text) {
  std::vector<std::u32string> decoded;
  for (const std::string& k : keywords) decoded.push_back(text::decode(k));
  std::vector<std::u32string> out(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::u32string* best = nullptr;
    for (const std::u32string& k : decoded) {
      // Keywords under two code points are skipped because the matcher drops them too. The
      // subtraction cannot wrap, since i is below text.size().
      if (k.size() < 2 || k.size() > text.size() - i) continue;
      if (text.compare(i, k.size(), k) != 0) continue;
      // Two keywords of equal length that match at one position have the same text, so the strict
      // comparison loses nothing.
      if (best == nullptr || k.size() > best->size()) best = &k;
    }
    if (best) out[i] = *best;
  }
  return out;
}

TEST(KeywordMatcher, ActiveFlagAndUsableKeywords) {
  struct Case {
    std::vector<std::string> keywords;
    bool active;
    std::vector<std::u32string> usable;
  };
  // An empty or one-character keyword makes the matcher active yet leaves nothing usable. 北 takes
  // three bytes but is still too short, so length is counted in code points.
  const Case cases[] = {
      {{}, false, {}},
      {{""}, true, {}},
      {{"a", "北"}, true, {}},
      {{"ab", "a", "北京", "ab"}, true, {U"ab", U"北京"}},
  };
  for (const Case& c : cases) {
    const KeywordMatcher m = build_keyword_matcher(c.keywords);
    EXPECT_EQ(m.active, c.active);
    EXPECT_EQ(m.keywords, c.usable);
    // In "abab" the keyword "ab", index 0, starts at 0 and 2. 北京 is usable but does not occur.
    const std::vector<std::int32_t> expected = c.usable.empty()
                                                   ? std::vector<std::int32_t>{-1, -1, -1, -1}
                                                   : std::vector<std::int32_t>{0, -1, 0, -1};
    EXPECT_EQ(longest_keyword_starts(m, U"abab"), expected);
  }
}

TEST(KeywordMatcher, LongestWinsAndDuplicatesKeepTheFirstIndex) {
  const KeywordMatcher m = build_keyword_matcher({"北京", "北京市", "京市", "北京"});
  ASSERT_EQ(m.keywords.size(), 3u);
  // At position 0 both 北京 (0) and 北京市 (1) match and the longer wins. Position 1 still reports 京市
  // (2), so matches may overlap. Position 3 gives 0, not the index of the repeated 北京.
  const std::vector<std::int32_t> starts = longest_keyword_starts(m, U"北京市北京");
  EXPECT_EQ(starts, (std::vector<std::int32_t>{1, 2, -1, 0, -1}));
  EXPECT_TRUE(longest_keyword_starts(m, U"").empty());
}

TEST(KeywordMatcher, KeywordMustFitBeforeTheEnd) {
  const KeywordMatcher m = build_keyword_matcher({"abc", "bcd"});
  // "abc" at 1 and "bcd" at 2 overlap and both are reported. The text "bc" below ends one keyword
  // and begins the other, but holds neither whole.
  EXPECT_EQ(longest_keyword_starts(m, U"xabcd"), (std::vector<std::int32_t>{-1, 0, 1, -1, -1}));
  EXPECT_EQ(longest_keyword_starts(m, U"bc"), (std::vector<std::int32_t>{-1, -1}));
}

TEST(KeywordMatcher, AgreesWithNaiveReferenceOnRandomInputs) {
  std::mt19937 rng(20240611);
  // Four characters and short keywords make matches, overlaps and repeats frequent; 北 adds a
  // character of several bytes.
  const std::u32string alphabet = U"ab北c";
  auto random_text = [&](std::size_t max_len) {
    std::u32string s(std::uniform_int_distribution<std::size_t>(0, max_len)(rng), U'a');
    for (char32_t& ch : s) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, 3)(rng)];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> keywords;
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 8)(rng);
    for (std::size_t k = 0; k < count; ++k) keywords.push_back(text::encode(random_text(5)));
    const std::u32string text = random_text(30);
    const KeywordMatcher m = build_keyword_matcher(keywords);
    // This compares keyword text, which cannot tell a repeated keyword's indices apart; the loop
    // below checks those.
    ASSERT_EQ(winners(m, text), naive_winners(keywords, text))
        << "round " << round << " text " << text::encode(text);
    // Ties go to the first listed keyword of that text.
    const std::vector<std::int32_t> starts = longest_keyword_starts(m, text);
    for (std::int32_t k : starts) {
      if (k < 0) continue;
      const std::u32string& kw = m.keywords[static_cast<std::size_t>(k)];
      for (std::int32_t j = 0; j < k; ++j) EXPECT_NE(m.keywords[static_cast<std::size_t>(j)], kw);
    }
  }
}

TEST(KeywordMatcher, LongRepetitiveKeywordsOverRepetitiveText) {
  const std::string long_a(5000, 'a');
  const std::string half_a(2500, 'a');
  const KeywordMatcher m = build_keyword_matcher({half_a, long_a, "ab"});
  const std::u32string text = std::u32string(20000, U'a') + U"b";
  const std::vector<std::int32_t> starts = longest_keyword_starts(m, text);
  ASSERT_EQ(starts.size(), text.size());
  const std::size_t n = 20000;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Starts 0 to 15000 have room for 5000 letters (index 1), 15001 to 17500 for 2500 (index 0),
    // and 19999 begins "ab" (index 2). The rest, including the final b, match nothing.
    std::int32_t expected = -1;
    if (i + 5000 <= n) {
      expected = 1;
    } else if (i + 2500 <= n) {
      expected = 0;
    } else if (i == n - 1) {
      expected = 2;
    }
    ASSERT_EQ(starts[i], expected) << i;
  }
}

TEST(KeywordMatcher, TenThousandKeywords) {
  std::vector<std::string> keywords;
  // The closing # keeps one keyword from being a prefix of another: "k1" would also match inside
  // "k12", but "k1#" does not.
  for (int i = 0; i < 10000; ++i) keywords.push_back("k" + std::to_string(i) + "#");
  const KeywordMatcher m = build_keyword_matcher(keywords);
  ASSERT_EQ(m.keywords.size(), 10000u);
  std::u32string text;
  for (int i = 0; i < 20000; i += 7) text += text::decode("k" + std::to_string(i) + "# ");
  const std::vector<std::int32_t> starts = longest_keyword_starts(m, text);
  std::size_t pos = 0;
  for (int i = 0; i < 20000; i += 7) {
    const std::u32string piece = text::decode("k" + std::to_string(i) + "# ");
    // The keywords are distinct, so index and number agree: 9996 is found at index 9996, while
    // 10003 was never listed and gives -1.
    EXPECT_EQ(starts[pos], i < 10000 ? i : -1) << i;
    for (std::size_t j = 1; j < piece.size(); ++j) EXPECT_EQ(starts[pos + j], -1);
    pos += piece.size();
  }
}

}  // namespace
}  // namespace quorvel::theme
