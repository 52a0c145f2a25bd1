// Byte-level helpers shared by the JSON reader and writer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::commands {

// Length of the well-formed UTF-8 sequence that starts at `i` with a byte >= 0x80, or 0 when
// it is ill-formed (overlong, surrogate, above U+10FFFF, truncated).
inline std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  const std::size_t left = s.size() - i;
  const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
    const unsigned char b1 = byte(i + 1);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;
    if (b0 == 0xED && b1 > 0x9F) return 0;
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    const unsigned char b1 = byte(i + 1);
    if (b0 == 0xF0 && b1 < 0x90) return 0;
    if (b0 == 0xF4 && b1 > 0x8F) return 0;
    return 4;
  }
  return 0;
}

inline bool needs_json_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Bit k is set when byte k of the 16 at `p` is below 0x20.
inline unsigned control_mask16(const char* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v)));
#else
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (static_cast<unsigned char>(p[k]) < 0x20) mask |= 1u << k;
  }
  return mask;
#endif
}

// Bit k is set when byte k of the 16 at `p` needs an escape inside a JSON string.
inline unsigned json_escape_mask16(const char* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
#else
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (needs_json_escape(static_cast<unsigned char>(p[k]))) mask |= 1u << k;
  }
  return mask;
#endif
}

// Bit k is set when byte k of the 16 at `p` is >= 0x80.
inline unsigned high_mask16(const char* p) {
#if defined(__SSE2__)
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
#else
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (static_cast<unsigned char>(p[k]) >= 0x80) mask |= 1u << k;
  }
  return mask;
#endif
}

// Checks the run of sequences that starts at `i` (a byte >= 0x80) and lasts until the next
// ASCII byte or the end, and moves `i` past it. On an ill-formed sequence returns false with
// `i` at that sequence.
inline bool check_utf8_run(std::string_view s, std::size_t& i) {
  do {
    const std::size_t len = utf8_sequence_length(s, i);
    if (len == 0) return false;
    i += len;
  } while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x80);
  return true;
}

// Well-formed UTF-8 throughout (no overlongs, surrogates or values above U+10FFFF).
inline bool is_well_formed_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    while (n - i >= 16) {
      const unsigned high = high_mask16(s.data() + i);
      if (high != 0) {
        i += static_cast<std::size_t>(std::countr_zero(high));
        break;
      }
      i += 16;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else if (!check_utf8_run(s, i)) {
      return false;
    }
  }
  return true;
}

}  // namespace quorvel::commands
