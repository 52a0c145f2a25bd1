// The vector instruction sets this processor runs, from glibc's reading of the processor (and of
// the registers the kernel saves) at start-up: no CPUID of ours, which on a virtual machine is a
// trap to the hypervisor at every call.
#include "text/text.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#define QUORVEL_CPU_QUERY 1
#if defined(__clang__) && defined(__cplusplus)
#define _Bool bool  // the header is written for C
#endif
#include <sys/platform/x86.h>
#undef _Bool
#endif

namespace quorvel::text {

#if defined(QUORVEL_CPU_QUERY)
bool cpu_runs_ssse3() { return CPU_FEATURE_ACTIVE(SSSE3); }
bool cpu_runs_avx2() { return CPU_FEATURE_ACTIVE(AVX2); }
#else
bool cpu_runs_ssse3() { return false; }
bool cpu_runs_avx2() { return false; }
#endif

}  // namespace quorvel::text
