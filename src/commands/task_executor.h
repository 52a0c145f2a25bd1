// A pool of worker threads that starts closures in the order they were submitted. It keeps
// `worker_count` threads and starts another whenever a task arrives with every thread busy, so a
// long task (a model stream) never holds back the next one; such extra threads end after a
// while without work. A pool that never grows runs its tasks one after another when it has one
// thread. Destroying the executor does not wait for running tasks: its threads
// finish the task at hand and end on their own; tasks still queued are dropped (destroyed
// unrun, outside the executor's lock). With a running limit, at most that many tasks run at
// once and the rest wait in order; a task may step aside for a wait (`pauser`) without
// holding its place among the running ones.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace quorvel::commands {

enum class PoolGrowth { WhenBusy, Never };

// The network tasks that a host runs at once; later ones wait in order.
inline constexpr std::size_t kMaxRunningTasks = 32;

class TaskExecutor {
 public:
  // `max_running` 0: no limit.
  explicit TaskExecutor(std::size_t worker_count, PoolGrowth growth = PoolGrowth::WhenBusy,
                        std::size_t max_running = 0);
  ~TaskExecutor();
  TaskExecutor(const TaskExecutor&) = delete;
  TaskExecutor& operator=(const TaskExecutor&) = delete;

  // Callable from any thread.
  void submit(std::function<void()> task);

  // A closure that submits to this executor, for CommandContext::spawn_task. Once the
  // executor is destroyed it drops what it is given.
  std::function<void(std::function<void()>)> spawner();

  // A closure that a running task calls to wait without counting as running: it gives its
  // place to the next queued task, sleeps, then waits for a place again ahead of the queue.
  std::function<void(std::chrono::milliseconds)> pauser();

 private:
  struct Shared;
  static void worker_loop(std::shared_ptr<Shared> shared, bool standing);
  static void enqueue(const std::shared_ptr<Shared>& shared, std::function<void()> task);
  static void pause(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds wait);
  static void start_worker_if_needed(const std::shared_ptr<Shared>& shared, bool grow);
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorvel::commands
