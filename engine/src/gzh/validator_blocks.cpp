#include "gzh/validator_blocks.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUORVEL_SSE2 1
#include <emmintrin.h>
#endif

namespace quorvel::gzh {
namespace {

// The anchors, on three consecutive bytes b0 b1 b2; lN is bN with bit 5 set, so that lN == 'x'
// holds exactly for the letters x and X.
//   needles: "<st" "<sc" "<d" "<l" (<style <script <div <link), "s=" "d=" ( class=  id=),
//            ": " ":g" (position: ..., display:grid), "at:" (float:), "@", "(-" (var(--),
//            "l(" (url()
//   markers: "osp" (monospace), "e:p" (white-space:pre), "nso" (consolas), "rie" (courier),
//            "eaf" (leaf)
bool needle_anchor(unsigned char b0, unsigned char b1, unsigned char b2) {
  const unsigned char l0 = b0 | 0x20, l1 = b1 | 0x20, l2 = b2 | 0x20;
  return (b0 == '<' && ((l1 == 's' && (l2 == 't' || l2 == 'c')) || l1 == 'd' || l1 == 'l')) ||
         ((l0 == 's' || l0 == 'd') && b1 == '=') || (b0 == ':' && (b1 == ' ' || l1 == 'g')) ||
         (l0 == 'a' && l1 == 't' && b2 == ':') || b0 == '@' || (b0 == '(' && b1 == '-') ||
         (l0 == 'l' && b1 == '(');
}

bool marker_anchor(unsigned char b0, unsigned char b1, unsigned char b2) {
  const unsigned char l0 = b0 | 0x20, l1 = b1 | 0x20, l2 = b2 | 0x20;
  return (l0 == 'o' && l1 == 's' && l2 == 'p') || (l0 == 'e' && b1 == ':' && l2 == 'p') ||
         (l0 == 'n' && l1 == 's' && l2 == 'o') || (l0 == 'r' && l1 == 'i' && l2 == 'e') ||
         (l0 == 'e' && l1 == 'a' && l2 == 'f');
}

#ifdef QUORVEL_SSE2

inline __m128i is(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline __m128i both(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i either(__m128i a, __m128i b) { return _mm_or_si128(a, b); }

inline std::uint64_t bits(__m128i v, int lane) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * lane);
}

#endif

}  // namespace

BlockMasks classify_block_portable(const char* block) {
  BlockMasks m;
  const auto* p = reinterpret_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '<') m.lt |= bit;
    if (p[i] == '>') m.gt |= bit;
    if (needle_anchor(p[i], p[i + 1], p[i + 2])) m.needle |= bit;
    if (marker_anchor(p[i], p[i + 1], p[i + 2])) m.marker |= bit;
  }
  return m;
}

namespace {

#ifdef QUORVEL_SSE2

inline BlockMasks classify_block_sse2(const char* block) {
  BlockMasks m;
  const __m128i lower = _mm_set1_epi8(0x20);
  for (int lane = 0; lane < 4; ++lane) {
    const char* p = block + 16 * lane;
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i l0 = _mm_or_si128(b0, lower);
    const __m128i l1 = _mm_or_si128(b1, lower);
    const __m128i l2 = _mm_or_si128(b2, lower);

    const __m128i lt = is(b0, '<');
    const __m128i colon0 = is(b0, ':');
    const __m128i s1 = is(l1, 's');
    const __m128i p2 = is(l2, 'p');
    const __m128i e0 = is(l0, 'e');

    __m128i needle = both(
        lt, either(both(s1, either(is(l2, 't'), is(l2, 'c'))), either(is(l1, 'd'), is(l1, 'l'))));
    needle = either(needle, both(either(is(l0, 's'), is(l0, 'd')), is(b1, '=')));
    needle = either(needle, both(colon0, either(is(b1, ' '), is(l1, 'g'))));
    needle = either(needle, both(both(is(l0, 'a'), is(l1, 't')), is(b2, ':')));
    needle = either(needle, is(b0, '@'));
    needle = either(needle, both(is(b0, '('), is(b1, '-')));
    needle = either(needle, both(is(l0, 'l'), is(b1, '(')));

    __m128i marker = both(both(is(l0, 'o'), s1), p2);
    marker = either(marker, both(both(e0, is(b1, ':')), p2));
    marker = either(marker, both(both(is(l0, 'n'), s1), is(l2, 'o')));
    marker = either(marker, both(both(is(l0, 'r'), is(l1, 'i')), is(l2, 'e')));
    marker = either(marker, both(both(e0, is(l1, 'a')), is(l2, 'f')));

    m.lt |= bits(lt, lane);
    m.gt |= bits(is(b0, '>'), lane);
    m.needle |= bits(needle, lane);
    m.marker |= bits(marker, lane);
  }
  return m;
}

#endif

#ifdef QUORVEL_SSE2
void classify_blocks_sse2(const char* data, std::size_t count, BlockMasks* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = classify_block_sse2(data + kBlockSize * i);
}
#endif

void classify_blocks_portable(const char* data, std::size_t count, BlockMasks* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = classify_block_portable(data + kBlockSize * i);
}

}  // namespace

BlockClassifier portable_block_classifier() { return classify_blocks_portable; }

BlockClassifier sse2_block_classifier() {
#ifdef QUORVEL_SSE2
  return classify_blocks_sse2;
#else
  return nullptr;
#endif
}

BlockClassifier block_classifier() {
  if (const BlockClassifier sse2 = sse2_block_classifier()) return sse2;
  return classify_blocks_portable;
}

}  // namespace quorvel::gzh
