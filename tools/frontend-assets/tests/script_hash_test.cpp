/*
 * Pins the normalization, the finished hash strings and the link between them: texts that differ
 * only in their line endings must hash alike, while a different number of line breaks must change
 * the hash.
 */
#include "script_hash.h"

#include <gtest/gtest.h>

namespace quorvel::assets {
namespace {

TEST(ScriptHash, LineEndingsAreNormalisedToLf) {
  struct Case {
    const char* input;
    const char* normalized;
  };
  // Order matters: "\r\n" is one break, but in "a\n\rb" the CR follows the LF and counts as a
  // second.
  const Case cases[] = {
      {"a\nb", "a\nb"},       {"a\r\nb", "a\nb"},         {"a\rb", "a\nb"},
      {"a\r\r\nb", "a\n\nb"}, {"a\n\rb", "a\n\nb"},       {"\r", "\n"},
      {"\r\n\r\n", "\n\n"},   {"no breaks", "no breaks"}, {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_line_endings(c.input), c.normalized) << c.input;
  }
}

TEST(ScriptHash, KnownDigests) {
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash("window.inline = 1;\n"),
            "'sha256-boNiD6k1M1lalFeOVKnpd8s9V9Vyi4QF8Ppp8kW06os='");
}

TEST(ScriptHash, LfCrlfAndCrTextHashAlike) {
  const std::string expected = "'sha256-4GWsKvPg/LBgZqdNaD7Yos2/BAfHEL15Ir20CaxXeKE='";
  EXPECT_EQ(script_hash("a\nb\n\nc"), expected);
  EXPECT_EQ(script_hash("a\r\nb\r\n\r\nc"), expected);
  EXPECT_EQ(script_hash("a\rb\r\rc"), expected);
  EXPECT_EQ(script_hash("a\r\nb\r\rc"), expected);
  EXPECT_NE(script_hash("a\nb\nc"), expected);
  // 8 characters of prefix with its quote, 44 of Base64 for 32 bytes, and the closing quote.
  EXPECT_EQ(expected.size(), 53u);
}

}  // namespace
}  // namespace quorvel::assets
