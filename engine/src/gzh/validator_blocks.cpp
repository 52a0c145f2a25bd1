#include "gzh/validator_blocks.h"

#include "gzh/validator_blocks_vector.h"
#include "text/text.h"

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

bool is_half_width_punct(unsigned char c) {
  return c == '!' || c == '"' || c == '\'' || c == ',' || c == ';' || c == '?';
}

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
    if (is_half_width_punct(p[i])) m.punct |= bit;
  }
  return m;
}

namespace {

void classify_blocks_portable(const char* data, std::size_t count, BlockMasks* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = classify_block_portable(data + kBlockSize * i);
}

}  // namespace

BlockClassifier portable_block_classifier() { return classify_blocks_portable; }

BlockClassifier ssse3_block_classifier() {
#if defined(QUORVEL_VALIDATOR_VECTOR)
  if (text::cpu_runs_ssse3()) return classify_blocks_ssse3;
#endif
  return nullptr;
}

BlockClassifier avx2_block_classifier() {
#if defined(QUORVEL_VALIDATOR_VECTOR)
  if (text::cpu_runs_avx2()) return classify_blocks_avx2;
#endif
  return nullptr;
}

BlockClassifier block_classifier() {
  if (const BlockClassifier avx2 = avx2_block_classifier()) return avx2;
  if (const BlockClassifier ssse3 = ssse3_block_classifier()) return ssse3;
  return classify_blocks_portable;
}

}  // namespace quorvel::gzh
