/*
 * Checks that closures posted to a MainQueue run on the thread that iterates the default GLib
 * context, with each poster's order kept, and that a closed queue runs none, whether they were
 * posted before or after the close.
 */
#include "shell/main_queue.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvel::shell {
namespace {

// Bounded by iterations, not by time: each one blocks until some source is ready, so a lost
// wake-up can hang here.
void run_loop_until(const std::function<bool()>& done) {
  for (int i = 0; i < 100000 && !done(); ++i) g_main_context_iteration(nullptr, TRUE);
}

TEST(MainQueue, ClosuresFromManyThreadsRunOnTheLoopThreadInPostOrder) {
  auto queue = std::make_shared<MainQueue>();
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<std::pair<int, int>> seen;  // (thread, sequence)
  std::atomic<bool> wrong_thread{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) {
        queue->post([&, t, i] {
          if (std::this_thread::get_id() != loop_thread) wrong_thread = true;
          seen.emplace_back(t, i);
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  run_loop_until([&] { return seen.size() == 1000; });
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_FALSE(wrong_thread);
  std::vector<int> next(4, 0);
  // The four threads may interleave freely, so each pair is checked against its own thread's
  // counter.
  for (auto [t, i] : seen) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST(MainQueue, AClosedQueueRunsNothing) {
  auto queue = std::make_shared<MainQueue>();
  int ran = 0;
  queue->post([&] { ++ran; });
  queue->close();
  queue->post([&] { ++ran; });
  for (int i = 0; i < 10; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(queue->drain(), 0u);
}

}  // namespace
}  // namespace quorvel::shell
