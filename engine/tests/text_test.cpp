/*
 * Checks the text helpers against small hand-written inputs with known results: repairing and
 * converting UTF-8, counting and cutting by character, trimming, lower-casing and recognising CJK
 * ideographs. Each test calls the helpers directly and shares no state with the others. Expected
 * strings are mostly spelled as bytes or escapes, so a failure points at an exact encoding.
 */
#include <gtest/gtest.h>

#include "text/text.h"

namespace quorvel::text {
namespace {

TEST(Utf8, SanitizeReplacesIllFormedSequences) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"a\xFFz", "a\xEF\xBF\xBDz"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: two replacements
      {"\xE4\xBD", "\xEF\xBF\xBD"},                              // truncated: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_utf8(c.in), c.out) << c.in;
}

// The four characters take 1, 2, 3 and 4 bytes, so s is 10 bytes long while char_count gives 4.
// Cutting at 2 characters keeps 3 bytes, and asking for more characters than there are returns the
// whole text.
TEST(Utf8, DecodeEncodeRoundTrip) {
  const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  const std::u32string cps = decode(s);
  ASSERT_EQ(cps.size(), 4u);
  EXPECT_EQ(cps[2], U'\u4E2D');
  EXPECT_EQ(encode(cps), s);
  EXPECT_EQ(char_count(s), 4u);
  EXPECT_EQ(first_chars(s, 2), "a\xC3\xA9");
  EXPECT_EQ(first_chars(s, 10), s);
}

TEST(Text, TrimRemovesUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000 a b\t\u00A0\n"), "a b");
  EXPECT_EQ(trim_start("\u2003x "), "x ");
  EXPECT_EQ(trim_end(" x\u3000"), " x");
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");  // zero-width space is not White_Space
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim(" \u3000 "), "");
  EXPECT_EQ(trim_end("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
}

// Lower-casing can change the length: the three-byte Kelvin sign becomes a one-byte k, and U+0130
// becomes two code points. Callers cannot reuse byte offsets from the original text.
TEST(Text, LowerCaseIsFullUnicode) {
  EXPECT_EQ(to_lower("TECH"), "tech");
  EXPECT_EQ(to_lower("<LIN\u212A"), "<link");  // Kelvin sign
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");    // full mapping
  EXPECT_EQ(to_lower("\u4E2D\u00C9"), "\u4E2D\u00E9");
  EXPECT_EQ(to_lower("\xF0\x90\x90\x80"), "\xF0\x90\x90\xA8");  // Deseret capital long I
}

// Both ends of the two accepted ranges are included. Ideographs from U+20000 do not count, nor
// does CJK punctuation such as U+3002.
TEST(Text, CjkIdeographRanges) {
  EXPECT_TRUE(is_cjk_ideograph(0x4E00));
  EXPECT_TRUE(is_cjk_ideograph(0x9FFF));
  EXPECT_TRUE(is_cjk_ideograph(0x3400));
  EXPECT_TRUE(is_cjk_ideograph(0x4DBF));
  EXPECT_FALSE(is_cjk_ideograph(0x3000));
  EXPECT_FALSE(is_cjk_ideograph(0xFF0C));
  EXPECT_FALSE(is_cjk_ideograph(0x20000));
  EXPECT_TRUE(contains_cjk("abc\u4E2D"));
  EXPECT_FALSE(contains_cjk("abc\u3002"));
}

}  // namespace
}  // namespace quorvel::text
