// Fast paths of the text helpers against their character-by-character definitions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gzh/auto_keywords.h"
#include "gzh/renderer.h"
#include "text/text.h"
#include "text/utf8_ssse3.h"

namespace quorvel::text {
namespace {

// Draws n bytes uniformly from kBytes, with repeats. The distribution includes both of its ends,
// hence the upper bound of sizeof kBytes - 1, and sizeof equals the element count because each
// element is one byte.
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

// Well-formed exactly when decoding and encoding again gives the same bytes: an ill-formed
// subpart becomes U+FFFD, whose bytes it never had.
bool well_formed_by_decoding(std::string_view s) { return encode(decode(s)) == s; }

// next_code_point moves pos forward itself, which is why the loop header has no increment.
bool contains_cjk_by_code_point(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (is_cjk_ideograph(next_code_point(s, pos))) return true;
  }
  return false;
}

// The fixed seed gives the same strings on each run with a given standard library. Lengths cycle
// from 0 to 39, so the 20000 rounds try each length 500 times, the empty string included.
TEST(TextScan, WellFormednessAndCjkOnRandomBytes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    const std::string s = random_bytes(rng, round % 40);
    const std::string sanitized = sanitize_utf8(s);
    ASSERT_EQ(is_well_formed_utf8(s), well_formed_by_decoding(s));
    ASSERT_EQ(is_well_formed_utf8(s), sanitized == s);
    // Lives until the comparison is done, in case the returned view refers to it.
    std::string storage;
    ASSERT_EQ(well_formed_view(s, storage), sanitized);
    ASSERT_EQ(contains_cjk(s), contains_cjk_by_code_point(s));
  }
}

std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    // Where char is signed, a byte such as 0xE4 would be negative, and the shift below would then
    // index before kDigits. As unsigned it gives 14 and 4, printed as \xE4.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
    }
  }
  return out;
}

// A multi-byte sequence cut short, then only ASCII up to and past the next 16-byte block, then
// well-formed text again: the state a block leaves unfinished must reach the next block even
// when that block is all ASCII.
TEST(TextScan, ASequenceCutShortBeforeAsciiBlocksIsIllFormedAtEveryOffset) {
  struct Sequence {
    std::string_view bytes;
    bool complete;
  };
  static constexpr Sequence kSequences[] = {
      {"\xC3", false},
      {"\xC3\xA9", true},
      {"\xE4", false},
      {"\xE4\xB8", false},
      {"\xE4\xB8\xAD", true},
      {"\xE0\xA0", false},
      {"\xED\x9F", false},
      {"\xF0", false},
      {"\xF0\x9F", false},
      {"\xF0\x9F\x98", false},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF", false},
  };
  static constexpr std::string_view kTails[] = {
      "", "\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80",
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"};
  // Calling the SSSE3 routine on a processor without those instructions would crash the test, so
  // the direct check below depends on this.
  const bool vector = cpu_runs_ssse3();
  for (const Sequence& sequence : kSequences) {
    // Sliding the sequence over 48 offsets puts it at each position of a 16-byte block and across
    // the boundaries: with before at 15, \xC3\xA9 has its first byte in one block and its second
    // in the next.
    for (std::size_t before = 0; before < 48; ++before) {
      for (std::size_t after = 0; after <= 36; ++after) {
        for (const std::string_view tail : kTails) {
          std::string s(before, 'a');
          s += sequence.bytes;
          s.append(after, 'b');
          s += tail;
          // The sequence alone decides the result. The filler is ASCII and each non-empty tail
          // starts with a lead byte, so even with after at 0 nothing can complete a sequence that
          // was cut short.
          const bool expected = sequence.complete;
          ASSERT_EQ(well_formed_by_decoding(s), expected) << hex(s);
          ASSERT_EQ(is_well_formed_utf8(s), expected) << hex(s);
#if defined(QUORVEL_UTF8_SSSE3)
          // Shorter texts never reach it through is_well_formed_utf8.
          if (vector) {
            ASSERT_EQ(is_well_formed_utf8_ssse3(s), expected) << hex(s);
          }
#endif
        }
      }
    }
  }
  (void)vector;
}

TEST(TextScan, CjkOnEveryCodePoint) {
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    // Surrogates have no well-formed UTF-8 encoding, so they cannot be compared this way.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = "0123456789";
    append_utf8(s, cp);
    ASSERT_EQ(contains_cjk(s), is_cjk_ideograph(cp)) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

// The three copies of the word are separated only by ill-formed bytes. The single expected keyword
// shows that those bytes keep the copies apart and do not end up in a keyword.
TEST(TextScan, AutoKeywordsReadIllFormedTextAsReplacementCharacters) {
  const std::string ill = "排版工具\xFF排版工具\xE4\xB8排版工具";
  EXPECT_EQ(quorvel::gzh::auto_keywords(ill), quorvel::gzh::auto_keywords(sanitize_utf8(ill)));
  EXPECT_EQ(quorvel::gzh::auto_keywords(ill), (std::vector<std::string>{"排版工具"}));
}

}  // namespace
}  // namespace quorvel::text
