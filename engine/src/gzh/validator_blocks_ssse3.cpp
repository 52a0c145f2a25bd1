// The SSSE3 classifier. This file alone is compiled for SSSE3; block_classifier() hands it out
// only where the processor runs SSSE3.
#include "gzh/validator_blocks_vector.h"

#if defined(QUORVEL_VALIDATOR_VECTOR)

#include <tmmintrin.h>

#include "gzh/validator_blocks_simd.h"

namespace quorvel::gzh {
namespace {

struct Ssse3 {
  using Vec = __m128i;
  static constexpr unsigned kWidth = 16;
  static Vec load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
  // Reads only the first 16 of the table's 32 bytes, from an address that must be 16-byte aligned.
  static Vec table(const std::uint8_t* t) {
    return _mm_load_si128(reinterpret_cast<const Vec*>(t));
  }
  // An index byte with its top bit set would give zero; the nibble masks keep each index within 0
  // to 15.
  static Vec lookup(Vec table, Vec index) { return _mm_shuffle_epi8(table, index); }
  static Vec low_nibbles(Vec v) { return _mm_and_si128(v, _mm_set1_epi8(0x0F)); }
  // The shift works on 16-bit units, so bits of the upper byte slide into the lower one: bytes 3C
  // 41 become 13 04, and the mask leaves 03 04.
  static Vec high_nibbles(Vec v) {
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
  }
  static Vec both(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static Vec eq(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
  static Vec zero() { return _mm_setzero_si128(); }
  static Vec splat(char c) { return _mm_set1_epi8(c); }
  static std::uint64_t bits(Vec v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
};

}  // namespace

void classify_blocks_ssse3(const char* data, std::size_t count, BlockMasks* out) {
  simd::classify_blocks<Ssse3>(data, count, out);
}

}  // namespace quorvel::gzh

#endif
