#include "commands/task_executor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "stack_guard.h"

namespace quorvel::commands {

struct TaskExecutor::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t idle = 0;  // workers waiting for a task
  bool grows = true;
  bool stopping = false;
};

namespace {
constexpr auto kExtraWorkerIdle = std::chrono::seconds(10);
}

TaskExecutor::TaskExecutor(std::size_t worker_count, PoolGrowth growth)
    : shared_(std::make_shared<Shared>()) {
  if (worker_count == 0) worker_count = 1;
  shared_->grows = growth == PoolGrowth::WhenBusy;
  for (std::size_t i = 0; i < worker_count; ++i) {
    std::thread(&TaskExecutor::worker_loop, shared_, true).detach();
  }
}

TaskExecutor::~TaskExecutor() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
  }
  shared_->wake.notify_all();
  // Destroyed outside the lock: a dropped task may answer its caller as it goes.
  dropped.clear();
}

void TaskExecutor::enqueue(const std::shared_ptr<Shared>& shared, std::function<void()> task) {
  bool grow = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->stopping) return;
    shared->queue.push_back(std::move(task));
    grow = shared->grows && shared->queue.size() > shared->idle;
  }
  if (grow) {
    try {
      std::thread(&TaskExecutor::worker_loop, shared, false).detach();
      return;
    } catch (const std::system_error&) {
      // No thread to spare: the task stays queued for the workers there are.
    }
  }
  shared->wake.notify_one();
}

void TaskExecutor::submit(std::function<void()> task) { enqueue(shared_, std::move(task)); }

std::function<void(std::function<void()>)> TaskExecutor::spawner() {
  return [shared = shared_](std::function<void()> task) { enqueue(shared, std::move(task)); };
}

void TaskExecutor::worker_loop(std::shared_ptr<Shared> shared, bool standing) {
  runtime::guard_this_thread("task-worker");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      const auto ready = [&] { return shared->stopping || !shared->queue.empty(); };
      ++shared->idle;
      if (standing) {
        shared->wake.wait(lock, ready);
      } else if (!shared->wake.wait_for(lock, kExtraWorkerIdle, ready)) {
        --shared->idle;
        return;
      }
      --shared->idle;
      if (shared->stopping) return;
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task reports its own failures; one that escapes must not end the worker.
    }
  }
}

}  // namespace quorvel::commands
