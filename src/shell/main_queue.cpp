/*
 * Closures posted from any thread pile up under the mutex while one pending idle source is
 * scheduled for the lot; its drain takes the whole batch and runs it unlocked, so a closure may
 * itself post or close.
 */
#include "shell/main_queue.h"

#include <glib.h>

namespace quorvel::shell {
namespace {

struct DrainRef {
  std::shared_ptr<MainQueue> queue;
};

gboolean drain_on_main(gpointer data) {
  static_cast<DrainRef*>(data)->queue->drain();
  return G_SOURCE_REMOVE;
}

void free_ref(gpointer data) { delete static_cast<DrainRef*>(data); }

}  // namespace

void MainQueue::post(std::function<void()> closure) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    closures_.push_back(std::move(closure));
    if (scheduled_) return;
    scheduled_ = true;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, drain_on_main, new DrainRef{shared_from_this()}, free_ref);
}

void MainQueue::close() {
  // Declared before the lock, so the dropped closures are destroyed after the mutex is released.
  std::deque<std::function<void()>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
  dropped.swap(closures_);
}

std::size_t MainQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scheduled_ = false;
    batch.swap(closures_);
  }
  std::size_t ran = 0;
  for (auto& closure : batch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A closure earlier in the batch may have closed the queue.
      if (!open_) break;
    }
    closure();
    ++ran;
  }
  return ran;
}

}  // namespace quorvel::shell
