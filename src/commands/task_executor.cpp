#include "commands/task_executor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "runtime/stack_guard.h"

namespace quorvel::commands {

struct TaskExecutor::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t idle = 0;  // workers waiting for a task
  std::size_t running = 0;
  std::size_t max_running = 0;  // 0: no limit
  std::size_t resuming = 0;     // paused tasks waiting for a place, served before the queue
  std::size_t workers = 0;      // threads alive, started or starting
  std::size_t paused = 0;       // threads held by a paused task
  bool grows = true;
  bool stopping = false;

  bool has_room() const { return max_running == 0 || running < max_running; }
  bool can_start() const { return !queue.empty() && resuming == 0 && has_room(); }
  // Another worker would start a queued task now.
  // Another thread would start a queued task now; with a limit, never more threads than the
  // places, not counting those of paused tasks.
  bool wants_worker() const {
    return can_start() && queue.size() > idle &&
           (max_running == 0 || workers - paused < max_running);
  }
};

namespace {
constexpr auto kExtraWorkerIdle = std::chrono::seconds(10);
}

TaskExecutor::TaskExecutor(std::size_t worker_count, PoolGrowth growth, std::size_t max_running)
    : shared_(std::make_shared<Shared>()) {
  if (worker_count == 0) worker_count = 1;
  if (max_running != 0) worker_count = std::min(worker_count, max_running);
  shared_->grows = growth == PoolGrowth::WhenBusy;
  shared_->max_running = max_running;
  shared_->workers = worker_count;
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

void TaskExecutor::start_worker_if_needed(const std::shared_ptr<Shared>& shared, bool grow) {
  if (grow) {
    try {
      std::thread(&TaskExecutor::worker_loop, shared, false).detach();
      return;
    } catch (const std::system_error&) {
      // No thread to spare: the task stays queued for the workers there are.
      std::lock_guard lock(shared->mutex);
      --shared->workers;
    }
  }
  shared->wake.notify_all();
}

void TaskExecutor::enqueue(const std::shared_ptr<Shared>& shared, std::function<void()> task) {
  bool grow = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->stopping) return;
    shared->queue.push_back(std::move(task));
    grow = shared->grows && shared->wants_worker();
    if (grow) ++shared->workers;
  }
  start_worker_if_needed(shared, grow);
}

void TaskExecutor::pause(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds wait) {
  bool grow = false;
  {
    std::lock_guard lock(shared->mutex);
    --shared->running;
    ++shared->paused;
    grow = shared->grows && shared->wants_worker();
    if (grow) ++shared->workers;
  }
  start_worker_if_needed(shared, grow);
  std::this_thread::sleep_for(wait);
  std::unique_lock lock(shared->mutex);
  --shared->paused;
  ++shared->resuming;
  shared->wake.wait(lock, [&] { return shared->has_room(); });
  --shared->resuming;
  ++shared->running;
  // Released queued tasks may start again once no paused task is ahead of them.
  if (shared->resuming == 0) shared->wake.notify_all();
}

void TaskExecutor::submit(std::function<void()> task) { enqueue(shared_, std::move(task)); }

std::function<void(std::function<void()>)> TaskExecutor::spawner() {
  return [shared = shared_](std::function<void()> task) { enqueue(shared, std::move(task)); };
}

std::function<void(std::chrono::milliseconds)> TaskExecutor::pauser() {
  return [shared = shared_](std::chrono::milliseconds wait) { pause(shared, wait); };
}

void TaskExecutor::worker_loop(std::shared_ptr<Shared> shared, bool standing) {
  runtime::guard_this_thread("task-worker");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      const auto ready = [&] { return shared->stopping || shared->can_start(); };
      ++shared->idle;
      if (standing) {
        shared->wake.wait(lock, ready);
      } else if (!shared->wake.wait_for(lock, kExtraWorkerIdle, ready)) {
        --shared->idle;
        --shared->workers;
        return;
      }
      --shared->idle;
      if (shared->stopping) return;
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
      ++shared->running;
    }
    try {
      task();
    } catch (...) {
      // A task reports its own failures; one that escapes must not end the worker.
    }
    task = nullptr;
    {
      std::lock_guard lock(shared->mutex);
      --shared->running;
    }
    // A place is free: a paused task or the next queued one may take it.
    shared->wake.notify_all();
  }
}

}  // namespace quorvel::commands
