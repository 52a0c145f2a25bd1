// The AVX2 classifier. This file alone is compiled for AVX2; block_classifier() hands it out
// only where the processor runs AVX2.
#include "gzh/validator_blocks_vector.h"

#if defined(QUORVEL_VALIDATOR_VECTOR)

#include <immintrin.h>

#include "gzh/validator_blocks_simd.h"

namespace quorvel::gzh {
namespace {

struct Avx2 {
  using Vec = __m256i;
  static constexpr unsigned kWidth = 32;
  static Vec load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p)); }
  // The aligned load needs an address that is a multiple of 32, which alignas(32) on the members
  // of NibbleTables provides.
  static Vec table(const std::uint8_t* t) {
    return _mm256_load_si256(reinterpret_cast<const Vec*>(t));
  }
  // Shuffles within each 16-byte half separately, which is why the tables hold their 16 entries
  // twice.
  static Vec lookup(Vec table, Vec index) { return _mm256_shuffle_epi8(table, index); }
  static Vec low_nibbles(Vec v) { return _mm256_and_si256(v, _mm256_set1_epi8(0x0F)); }
  static Vec high_nibbles(Vec v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  }
  static Vec both(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec eq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  static Vec zero() { return _mm256_setzero_si256(); }
  static Vec splat(char c) { return _mm256_set1_epi8(c); }
  // Going through uint32_t stops sign extension: a hit in byte 31 makes the int negative, and
  // widening it directly would set bits 32 to 63 as well.
  static std::uint64_t bits(Vec v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace

void classify_blocks_avx2(const char* data, std::size_t count, BlockMasks* out) {
  simd::classify_blocks<Avx2>(data, count, out);
}

}  // namespace quorvel::gzh

#endif
