// Whole-text UTF-8 validation with SSSE3.
#include "text/utf8_ssse3.h"

#if defined(QUORVEL_UTF8_SSSE3)

#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

namespace quorvel::text {
namespace {

// The lookup-table validation of Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte"): each byte pair is classified by three 16-entry tables, and the
// expected continuation bytes of three- and four-byte sequences are checked apart.
constexpr std::uint8_t kTooShort = 1 << 0;
// An ASCII byte followed by a continuation byte, as in 41 80.
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
// F4 followed by 90 or above, or a lead above F4, which would pass U+10FFFF.
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
// Shares its bit with kTooLarge1000. Both concern a second byte 80..8F, but this one needs the low
// nibble 0 of F0 and the other a low nibble of 5 or more, so F4 80 sets neither.
constexpr std::uint8_t kOverlong4 = 1 << 6;
// Not an error by itself: two continuation bytes in a row are right inside longer sequences. It
// must stay at bit 7, where block() compares it with the expected continuations.
constexpr std::uint8_t kTwoConts = 1 << 7;
// These classes do not depend on the first byte's low nibble, so every entry of that table lets
// them through.
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i table(
    std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3, std::uint8_t t4,
    std::uint8_t t5, std::uint8_t t6, std::uint8_t t7, std::uint8_t t8, std::uint8_t t9,
    std::uint8_t t10, std::uint8_t t11, std::uint8_t t12, std::uint8_t t13, std::uint8_t t14,
    std::uint8_t t15) {
  return _mm_setr_epi8(static_cast<char>(t0), static_cast<char>(t1), static_cast<char>(t2),
                       static_cast<char>(t3), static_cast<char>(t4), static_cast<char>(t5),
                       static_cast<char>(t6), static_cast<char>(t7), static_cast<char>(t8),
                       static_cast<char>(t9), static_cast<char>(t10), static_cast<char>(t11),
                       static_cast<char>(t12), static_cast<char>(t13), static_cast<char>(t14),
                       static_cast<char>(t15));
}

// Blocks must be fed in text order, since `previous` links each to the one before. `error` only
// gathers bits and is never cleared, so it can be tested once at the end.
struct Ssse3Validator {
  __m128i byte_1_high;
  __m128i byte_1_low;
  __m128i byte_2_high;
  __m128i error = _mm_setzero_si128();
  __m128i previous = _mm_setzero_si128();
  __m128i previous_incomplete = _mm_setzero_si128();

  __attribute__((target("ssse3"))) Ssse3Validator()
      : byte_1_high(table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                          kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts,
                          kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                          kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)),
        byte_1_low(table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                         kCarry, kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000)),
        byte_2_high(table(
            kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
            kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
            kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
            kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
            kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort,
            kTooShort, kTooShort)) {}

  __attribute__((target("ssse3"))) static __m128i high_nibbles(__m128i v) {
    // There is no 8-bit shift, so the 16-bit one drags in bits from the neighbouring byte; the
    // mask removes them.
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
  }

  __attribute__((target("ssse3"))) void block(__m128i input) {
    // An ASCII block can only be wrong by cutting off a sequence left open before it.
    if (_mm_movemask_epi8(input) == 0) {
      error = _mm_or_si128(error, previous_incomplete);
      previous = input;
      return;
    }
    // Lines up each byte with the one before it, taking the last byte of the previous block for
    // position 0.
    const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    // An error bit survives only if all three tables hold it. For ED A0, entries E, D and A have
    // just kSurrogate in common.
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(byte_1_high, high_nibbles(prev1)),
                      _mm_shuffle_epi8(byte_1_low, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
        _mm_shuffle_epi8(byte_2_high, high_nibbles(input)));
    const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
    // The saturating subtraction leaves bit 7 set only for bytes of E0 and above: E4 becomes 84,
    // DF becomes 7F. The next line does the same from F0.
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i must_continue =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    // In E4 B8 AD, at AD both sides have bit 7 set and cancel out. A missing continuation or one
    // too many leaves the bit on one side only, and the other error bits pass through unchanged.
    error = _mm_or_si128(error, _mm_xor_si128(must_continue, special));
    // A lead byte in the last three places still waits for its continuation bytes.
    const __m128i max_value = _mm_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
        static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    // Nonzero only for F0 and above in place 13, E0 and above in place 14, or C0 and above in
    // place 15. It is overwritten, not gathered, because a following non-ASCII block checks those
    // sequences through `previous`.
    previous_incomplete = _mm_subs_epu8(input, max_value);
    previous = input;
  }
};

__attribute__((target("ssse3"))) bool well_formed_ssse3(std::string_view text) {
  Ssse3Validator v;
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    v.block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
  }
  if (i < n) {
    // The zero padding reads as ASCII, so a sequence cut off by the end of the text shows up as an
    // error, and nothing past the end is read.
    char tail[16] = {};
    std::memcpy(tail, data + i, n - i);
    v.block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
  }
  // Needed when the text fills its last block exactly and no padding follows an open sequence.
  const __m128i error = _mm_or_si128(v.error, v.previous_incomplete);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

// Call only where cpu_runs_ssse3() is true, as is_well_formed_utf8 does; other processors lack
// these instructions.
bool is_well_formed_utf8_ssse3(std::string_view text) { return well_formed_ssse3(text); }

}  // namespace quorvel::text

#endif
