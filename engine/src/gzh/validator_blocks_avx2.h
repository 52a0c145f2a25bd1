// The AVX2 classifier, built where the compiler targets x86-64 (see engine/CMakeLists.txt).
#pragma once

#include <cstddef>

#include "gzh/validator_blocks.h"

namespace quorvel::gzh {

#if defined(QUORVEL_VALIDATOR_AVX2)
// Only for a processor that runs AVX2.
void classify_blocks_avx2(const char* data, std::size_t count, BlockMasks* out);
#endif

}  // namespace quorvel::gzh
