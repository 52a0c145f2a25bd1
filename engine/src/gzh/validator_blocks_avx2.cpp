// The AVX2 classifier. This file alone is compiled for AVX2; block_classifier() hands it out
// only where the processor runs AVX2.
#include "gzh/validator_blocks_avx2.h"

#if defined(QUORVEL_VALIDATOR_AVX2)

#include <immintrin.h>

#include "gzh/validator_blocks_simd.h"

namespace quorvel::gzh {
namespace {

struct Avx2 {
  using Vec = __m256i;
  static constexpr unsigned kWidth = 32;
  static Vec load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p)); }
  static Vec eq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  static Vec both(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec either(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  static Vec lower(Vec v) { return _mm256_or_si256(v, _mm256_set1_epi8(0x20)); }
  static std::uint64_t bits(Vec v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace

void classify_blocks_avx2(const char* data, std::size_t count, BlockMasks* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = simd::classify_block<Avx2>(data + kBlockSize * i);
  }
}

}  // namespace quorvel::gzh

#endif
