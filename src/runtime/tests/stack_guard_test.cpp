// The overflow report, seen from a child process that runs out of stack on purpose.
#include "runtime/stack_guard.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "commands/task_executor.h"
#include "runtime/tests/planted_faults.h"

namespace quorvel::runtime {
namespace {

using planted::overflow;
using planted::wild_write;

class StackGuardDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StackGuardDeathTest, TheMainThreadReportsItsOverflowInOneLine) {
  EXPECT_EXIT(
      {
        install_stack_overflow_report();
        overflow();
      },
      testing::KilledBySignal(SIGSEGV), "^quorvel: thread 'main' has overflowed its stack\n$");
}

TEST_F(StackGuardDeathTest, AThreadOfTheProgramReportsItsOverflowByName) {
  EXPECT_EXIT(
      {
        install_stack_overflow_report();
        std::thread([] {
          guard_this_thread("gen-context");
          overflow();
        }).join();
      },
      testing::KilledBySignal(SIGSEGV),
      "^quorvel: thread 'gen-context' has overflowed its stack\n$");
}

TEST_F(StackGuardDeathTest, ATaskWorkerReportsItsOverflow) {
  EXPECT_EXIT(
      {
        install_stack_overflow_report();
        commands::TaskExecutor executor(1);
        executor.submit(overflow);
        for (;;) pause();
      },
      testing::KilledBySignal(SIGSEGV),
      "^quorvel: thread 'task-worker' has overflowed its stack\n$");
}

TEST_F(StackGuardDeathTest, AnotherFaultIsNotReportedAsAnOverflow) {
  EXPECT_EXIT(
      {
        // The fault goes on to the handler ours replaced: the default one here, not a
        // sanitizer's, whose own report would end the process another way.
        signal(SIGSEGV, SIG_DFL);
        install_stack_overflow_report();
        wild_write();
      },
      testing::KilledBySignal(SIGSEGV), "^$");
}

// A library's handler installed over ours, as a script engine installs its own: it answers the
// faults in its own page, and passes every other on by calling the handler it replaced.
struct sigaction below_foreign {};
void* foreign_page = nullptr;

void on_foreign_fault(int signal, siginfo_t* info, void* context) {
  static constexpr char kSeen[] = "foreign\n";
  (void)!write(STDERR_FILENO, kSeen, sizeof kSeen - 1);
  if (info->si_addr == foreign_page) {
    mprotect(foreign_page, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE);
    return;
  }
  if ((below_foreign.sa_flags & SA_SIGINFO) != 0) {
    below_foreign.sa_sigaction(signal, info, context);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
  }
}

// Ours, then the library's over it, then ours again, as the program does once the web view
// is made.
void install_under_a_library() {
  install_stack_overflow_report();
  foreign_page = mmap(nullptr, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  struct sigaction foreign {};
  foreign.sa_sigaction = on_foreign_fault;
  foreign.sa_flags = SA_SIGINFO;
  sigemptyset(&foreign.sa_mask);
  sigaction(SIGSEGV, &foreign, &below_foreign);
  install_stack_overflow_report();
}

TEST_F(StackGuardDeathTest, OverALibrarysHandlerOverflowsAreReportedAndOtherFaultsPassedOn) {
  // The overflow is ours alone, on the main thread and on the program's threads.
  EXPECT_EXIT(
      {
        install_under_a_library();
        overflow();
      },
      testing::KilledBySignal(SIGSEGV), "^quorvel: thread 'main' has overflowed its stack\n$");
  EXPECT_EXIT(
      {
        install_under_a_library();
        std::thread([] {
          guard_this_thread("gen-context");
          overflow();
        }).join();
      },
      testing::KilledBySignal(SIGSEGV),
      "^quorvel: thread 'gen-context' has overflowed its stack\n$");
  // A fault of the library's own is the library's to answer, the second as the first: the
  // program goes on.
  EXPECT_EXIT(
      {
        install_under_a_library();
        for (int round = 0; round < 2; ++round) {
          mprotect(foreign_page, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
          *static_cast<volatile int*>(foreign_page) = 1;
        }
        std::exit(*static_cast<volatile int*>(foreign_page) == 1 ? 7 : 1);
      },
      testing::ExitedWithCode(7), "^foreign\nforeign\n$");
  // Any other goes to the library, which passes it back to ours: it ends the process, once.
  EXPECT_EXIT(
      {
        install_under_a_library();
        wild_write();
      },
      testing::KilledBySignal(SIGSEGV), "^foreign\n$");
}

TEST(StackGuard, TheSignalStackHoldsAtLeastTwentyKibibytes) {
  guard_this_thread();
  stack_t current{};
  ASSERT_EQ(sigaltstack(nullptr, &current), 0);
  EXPECT_EQ(current.ss_flags & SS_DISABLE, 0);
  EXPECT_GE(current.ss_size, kMinimumSignalStack);
}

}  // namespace
}  // namespace quorvel::runtime
