// The stack-overflow report: a thread that runs past the end of its stack writes one line on
// standard error ("quorvel: thread 'NAME' has overflowed its stack") before the process ends
// by the fault. The report runs on an alternate signal stack of at least 20 KiB, which every
// thread of the program's own sets up for itself.
#pragma once

#include <cstddef>

namespace quorvel::runtime {

inline constexpr std::size_t kMinimumSignalStack = 20 * 1024;

// On the main thread, before any other thread starts: the process-wide handler of SIGSEGV and
// SIGBUS, and the calling thread's signal stack. Again after a library that installs handlers
// of its own has been loaded and started (the web view's script engine): ours goes back on
// top, and every fault that is not an overflow goes on to the handler it replaced. A handler
// that passes such a fault back to the one it replaced, which may be ours, ends the chain:
// the fault then ends the process.
void install_stack_overflow_report();

// At the start of a thread the program starts: its signal stack (freed when the thread
// ends) and, when `name` is given, its name (at most 15 bytes are kept).
void guard_this_thread(const char* name = nullptr);

}  // namespace quorvel::runtime
