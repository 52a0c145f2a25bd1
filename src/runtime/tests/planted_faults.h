// Faults planted on purpose, for the overflow report's tests and the test program's
// `plant_fault` command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quorvel::runtime::planted {

// Deep enough never to end: the depth comes from a volatile, so the recursion is not folded.
inline volatile std::size_t endless = SIZE_MAX;

[[gnu::noinline]] inline std::size_t recurse(std::size_t depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return 0;
  return recurse(depth - 1) + static_cast<std::size_t>(frame[0]);
}

// A stack overflow of the calling thread.
[[noreturn]] inline void overflow() {
  recurse(endless);
  std::abort();
}

// A segmentation fault that is not an overflow.
[[noreturn]] inline void wild_write() {
  volatile std::uintptr_t unmapped = 16;
  *reinterpret_cast<volatile int*>(unmapped) = 1;
  std::abort();
}

}  // namespace quorvel::runtime::planted
