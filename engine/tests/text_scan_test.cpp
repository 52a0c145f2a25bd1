// Fast paths of the text helpers against their character-by-character definitions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gzh/auto_keywords.h"
#include "gzh/renderer.h"
#include "text/text.h"

namespace quorvel::text {
namespace {

std::string random_bytes(std::mt19937& rng, std::size_t n) {
  static constexpr unsigned char kBytes[] = {'a',  ' ',  0x80, 0x8F, 0x90, 0xA0, 0xB6, 0xB7,
                                             0xB8, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE3, 0xE4,
                                             0xE9, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(static_cast<char>(
        kBytes[std::uniform_int_distribution<std::size_t>(0, sizeof kBytes - 1)(rng)]));
  }
  return s;
}

bool contains_cjk_by_code_point(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (is_cjk_ideograph(next_code_point(s, pos))) return true;
  }
  return false;
}

TEST(TextScan, WellFormednessAndCjkOnRandomBytes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    const std::string s = random_bytes(rng, round % 40);
    const std::string sanitized = sanitize_utf8(s);
    ASSERT_EQ(is_well_formed_utf8(s), sanitized == s);
    std::string storage;
    ASSERT_EQ(well_formed_view(s, storage), sanitized);
    ASSERT_EQ(contains_cjk(s), contains_cjk_by_code_point(s));
  }
}

TEST(TextScan, CjkOnEveryCodePoint) {
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = "0123456789";
    append_utf8(s, cp);
    ASSERT_EQ(contains_cjk(s), is_cjk_ideograph(cp)) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(TextScan, AutoKeywordsReadIllFormedTextAsReplacementCharacters) {
  const std::string ill = "排版工具\xFF排版工具\xE4\xB8排版工具";
  EXPECT_EQ(quorvel::gzh::auto_keywords(ill), quorvel::gzh::auto_keywords(sanitize_utf8(ill)));
  EXPECT_EQ(quorvel::gzh::auto_keywords(ill), (std::vector<std::string>{"排版工具"}));
}

}  // namespace
}  // namespace quorvel::text
