#include "runtime/stack_guard.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorvel::runtime {
namespace {

// A fault this close to the stack pointer is taken for a run past the stack's end: the pages
// around the stack pointer are mapped unless the stack is used up.
constexpr std::uintptr_t kNearStackPointer = 64 * 1024;

// The thread's signal stack, with an inaccessible page below it; dropped when the thread ends.
struct SignalStack {
  void* mapping = nullptr;
  std::size_t mapped = 0;

  ~SignalStack() {
    if (mapping == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(mapping, mapped);
  }
};

thread_local SignalStack this_thread_stack;

std::size_t signal_stack_size() {
  long minimum = sysconf(_SC_MINSIGSTKSZ);
  long page = sysconf(_SC_PAGESIZE);
  std::size_t size = std::max<std::size_t>(kMinimumSignalStack, minimum > 0 ? minimum * 4 : 0);
  return (size + page - 1) / page * page;
}

void set_up_signal_stack() {
  if (this_thread_stack.mapping != nullptr) return;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = signal_stack_size();
  void* mapping =
      mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;  // the thread runs on without the report
  mprotect(mapping, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(mapping) + page;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(mapping, size + page);
    return;
  }
  this_thread_stack.mapping = mapping;
  this_thread_stack.mapped = size + page;
}

std::uintptr_t stack_pointer(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return 0;
#endif
}

bool is_stack_overflow(const siginfo_t* info, const void* context) {
  const auto fault = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t sp = stack_pointer(context);
  if (sp == 0) return false;
  const std::uintptr_t distance = fault > sp ? fault - sp : sp - fault;
  return distance < kNearStackPointer;
}

void write_all(const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void report_overflow() {
  char name[17] = {};
  if (syscall(SYS_gettid) == getpid()) {
    std::memcpy(name, "main", 5);
  } else if (prctl(PR_GET_NAME, name) != 0 || name[0] == '\0') {
    std::memcpy(name, "<unnamed>", 10);
  }
  char line[96] = "quorvel: thread '";
  std::size_t length = std::strlen(line);
  const std::size_t name_length = strnlen(name, 16);
  std::memcpy(line + length, name, name_length);
  length += name_length;
  static constexpr char kTail[] = "' has overflowed its stack\n";
  std::memcpy(line + length, kTail, sizeof kTail - 1);
  length += sizeof kTail - 1;
  write_all(line, length);
}

// The handlers that ours replaced, by signal: each fault that is not an overflow goes on to
// them (a library's own use of the signal, or its report).
struct sigaction replaced_segv {};
struct sigaction replaced_bus {};

struct sigaction& replaced(int signal) {
  return signal == SIGBUS ? replaced_bus : replaced_segv;
}

// Set while a replaced handler runs on this thread: one that passes the fault back to the
// handler it replaced in turn, which may be ours, ends the chain there. Initial-exec, so that
// the handler's access allocates nothing even in a shared object.
[[gnu::tls_model("initial-exec")]] thread_local volatile sig_atomic_t passing_on = 0;

void on_fault(int signal, siginfo_t* info, void* context);

bool is_ours(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == on_fault;
}

// Runs the replaced handler; false when there is none to run (the default action, or the
// signal ignored, which a fault cannot be).
bool pass_on(int signal, siginfo_t* info, void* context) {
  const struct sigaction& next = replaced(signal);
  if (passing_on != 0 || is_ours(next)) return false;
  if ((next.sa_flags & SA_SIGINFO) != 0) {
    if (next.sa_sigaction == nullptr) return false;
    passing_on = 1;
    next.sa_sigaction(signal, info, context);
  } else {
    if (next.sa_handler == SIG_DFL || next.sa_handler == SIG_IGN) return false;
    passing_on = 1;
    next.sa_handler(signal);
  }
  passing_on = 0;
  return true;
}

// Async-signal-safe: system calls and fixed buffers only.
void on_fault(int signal, siginfo_t* info, void* context) {
  if (is_stack_overflow(info, context)) {
    report_overflow();
  } else if (pass_on(signal, info, context)) {
    // The next handler dealt with the fault, or set what the fault meets when it comes again.
    return;
  }
  // The default action takes over: the faulting instruction runs again and ends the process.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
}

void install_for(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || is_ours(current)) return;
  replaced(signal) = current;
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void install_stack_overflow_report() {
  set_up_signal_stack();
  install_for(SIGSEGV);
  install_for(SIGBUS);
}

void guard_this_thread(const char* name) {
  if (name != nullptr) {
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
  }
  set_up_signal_stack();
}

}  // namespace quorvel::runtime
