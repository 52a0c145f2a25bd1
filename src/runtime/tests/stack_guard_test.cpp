// The overflow report, seen from a child process that runs out of stack on purpose.
#include "runtime/stack_guard.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "commands/task_executor.h"

namespace quorvel::runtime {
namespace {

// Deep enough never to end: the depth comes from a volatile, so the recursion is not folded.
volatile std::size_t endless = SIZE_MAX;

[[gnu::noinline]] std::size_t recurse(std::size_t depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return 0;
  return recurse(depth - 1) + static_cast<std::size_t>(frame[0]);
}

[[noreturn]] void overflow() {
  recurse(endless);
  std::abort();
}

// A segmentation fault that is not an overflow: no report, the fault ends the process.
[[noreturn]] void wild_write() {
  volatile std::uintptr_t unmapped = 16;
  *reinterpret_cast<volatile int*>(unmapped) = 1;
  std::abort();
}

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
        install_stack_overflow_report();
        wild_write();
      },
      testing::KilledBySignal(SIGSEGV), "^$");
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
