// The vector form of classify_block_portable, written once over a vector type V of V::kWidth
// bytes (16 for SSE2, 32 for AVX2) and compiled in the file of each instruction set.
// V provides load, eq, both, either, lower (bit 5 set) and bits (one per byte).
#pragma once

#include <cstdint>

#include "gzh/validator_blocks.h"

namespace quorvel::gzh::simd {

// 32 copies of a byte, read from memory where it is compared: held in registers, the thirty
// constants of a block would be rebuilt at every use.
template <char C>
struct Fill {
  alignas(32) char bytes[32];
  constexpr Fill() : bytes{} {
    for (char& b : bytes) b = C;
  }
};

template <class V, char C>
inline typename V::Vec is(typename V::Vec v) {
  static constexpr Fill<C> kFill{};
  return V::eq(v, V::load(kFill.bytes));
}

template <class V>
inline BlockMasks classify_block(const char* block) {
  using Vec = typename V::Vec;
  BlockMasks m;
  for (unsigned lane = 0; lane < kBlockSize / V::kWidth; ++lane) {
    const char* p = block + V::kWidth * lane;
    const Vec b0 = V::load(p);
    const Vec b1 = V::load(p + 1);
    const Vec b2 = V::load(p + 2);
    const Vec l0 = V::lower(b0);
    const Vec l1 = V::lower(b1);
    const Vec l2 = V::lower(b2);
    const auto both = [](Vec a, Vec b) { return V::both(a, b); };
    const auto either = [](Vec a, Vec b) { return V::either(a, b); };

    const Vec lt = is<V, '<'>(b0);
    const Vec colon0 = is<V, ':'>(b0);
    const Vec s1 = is<V, 's'>(l1);
    const Vec p2 = is<V, 'p'>(l2);
    const Vec e0 = is<V, 'e'>(l0);

    Vec needle = both(lt, either(both(s1, either(is<V, 't'>(l2), is<V, 'c'>(l2))),
                                 either(is<V, 'd'>(l1), is<V, 'l'>(l1))));
    needle = either(needle, both(either(is<V, 's'>(l0), is<V, 'd'>(l0)), is<V, '='>(b1)));
    needle = either(needle, both(colon0, either(is<V, ' '>(b1), is<V, 'g'>(l1))));
    needle = either(needle, both(both(is<V, 'a'>(l0), is<V, 't'>(l1)), is<V, ':'>(b2)));
    needle = either(needle, is<V, '@'>(b0));
    needle = either(needle, both(is<V, '('>(b0), is<V, '-'>(b1)));
    needle = either(needle, both(is<V, 'l'>(l0), is<V, '('>(b1)));

    Vec marker = both(both(is<V, 'o'>(l0), s1), p2);
    marker = either(marker, both(both(e0, is<V, ':'>(b1)), p2));
    marker = either(marker, both(both(is<V, 'n'>(l0), s1), is<V, 'o'>(l2)));
    marker = either(marker, both(both(is<V, 'r'>(l0), is<V, 'i'>(l1)), is<V, 'e'>(l2)));
    marker = either(marker, both(both(e0, is<V, 'a'>(l1)), is<V, 'f'>(l2)));

    const Vec punct = either(
        either(either(is<V, '!'>(b0), is<V, '"'>(b0)), either(is<V, '\''>(b0), is<V, ','>(b0))),
        either(is<V, ';'>(b0), is<V, '?'>(b0)));

    const unsigned shift = V::kWidth * lane;
    m.lt |= V::bits(lt) << shift;
    m.gt |= V::bits(is<V, '>'>(b0)) << shift;
    m.needle |= V::bits(needle) << shift;
    m.marker |= V::bits(marker) << shift;
    m.punct |= V::bits(punct) << shift;
  }
  return m;
}

}  // namespace quorvel::gzh::simd
