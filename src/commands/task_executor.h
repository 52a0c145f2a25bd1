// A pool of worker threads that starts closures in the order they were submitted. It keeps
// `worker_count` threads and starts another whenever a task arrives with every thread busy, so a
// long task (a model stream) never holds back the next one; such extra threads end after a
// while without work. A pool that never grows runs its tasks one after another when it has one
// thread. Destroying the executor does not wait for running tasks: its threads
// finish the task at hand and end on their own; tasks still queued are dropped (destroyed
// unrun, outside the executor's lock).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace quorvel::commands {

enum class PoolGrowth { WhenBusy, Never };

class TaskExecutor {
 public:
  explicit TaskExecutor(std::size_t worker_count, PoolGrowth growth = PoolGrowth::WhenBusy);
  ~TaskExecutor();
  TaskExecutor(const TaskExecutor&) = delete;
  TaskExecutor& operator=(const TaskExecutor&) = delete;

  // Callable from any thread.
  void submit(std::function<void()> task);

  // A closure that submits to this executor, for CommandContext::spawn_task. Once the
  // executor is destroyed it drops what it is given.
  std::function<void(std::function<void()>)> spawner();

 private:
  struct Shared;
  static void worker_loop(std::shared_ptr<Shared> shared, bool standing);
  static void enqueue(const std::shared_ptr<Shared>& shared, std::function<void()> task);
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorvel::commands
