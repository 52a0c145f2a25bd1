// First stage of the validator: bit masks of the bytes of HTML that need a closer look, for 64
// bytes at a time. Bit i of a mask stands for byte i of the block.
//
// Needle and marker bits flag anchors: short ASCII pieces that every match of a forbidden
// needle or a tag marker must contain (see validator_needles.h). A set bit only says "look
// here"; the match itself is checked on the text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::gzh {

constexpr std::size_t kBlockSize = 64;
// A block is classified from kBlockSize + kBlockLookahead readable bytes.
constexpr std::size_t kBlockLookahead = 2;

struct BlockMasks {
  std::uint64_t lt = 0;      // '<'
  std::uint64_t gt = 0;      // '>'
  std::uint64_t needle = 0;  // an anchor of a forbidden needle starts here
  std::uint64_t marker = 0;  // an anchor of "leaf" or of a code-font marker starts here
  std::uint64_t punct = 0;   // half-width punctuation: ! " ' , ; ?
};

// Classifies `count` consecutive blocks from `data` (64 * count + kBlockLookahead readable bytes)
// into out[0..count).
using BlockClassifier = void (*)(const char* data, std::size_t count, BlockMasks* out);

// The fastest classifier this processor runs (AVX2, SSSE3 or portable). Asks the processor on
// every call (the engine keeps no state): call it once per scan.
BlockClassifier block_classifier();

// Each implementation, for tests; an implementation the build or the processor lacks is null.
BlockMasks classify_block_portable(const char* block);
BlockClassifier portable_block_classifier();
BlockClassifier ssse3_block_classifier();
BlockClassifier avx2_block_classifier();

}  // namespace quorvel::gzh
