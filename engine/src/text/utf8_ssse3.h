// Whole-text UTF-8 validation with SSSE3, where the compiler can build it; is_well_formed_utf8
// calls it on a processor that runs SSSE3.
#pragma once

#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_UTF8_SSSE3 1
#endif

namespace quorvel::text {

#if defined(QUORVEL_UTF8_SSSE3)
// Only for a processor that runs SSSE3.
bool is_well_formed_utf8_ssse3(std::string_view text);
#endif

}  // namespace quorvel::text
