// The vector classifiers, each in a file of its own compiled for its instruction set (see
// engine/CMakeLists.txt), built where the compiler targets x86-64.
#pragma once

#include <cstddef>

#include "gzh/validator_blocks.h"

namespace quorvel::gzh {

#if defined(QUORVEL_VALIDATOR_VECTOR)
// Each only for a processor that runs its instruction set.
void classify_blocks_ssse3(const char* data, std::size_t count, BlockMasks* out);
void classify_blocks_avx2(const char* data, std::size_t count, BlockMasks* out);
#endif

}  // namespace quorvel::gzh
