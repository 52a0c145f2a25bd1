// One FIFO queue of closures that run on the GTK main thread: answers of tasks and events
// reach the page through it in the order in which they were posted, from any thread.
// Once closed (the window is gone) posted closures are dropped without running.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quorvel::shell {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // Callable from any thread.
  void post(std::function<void()> closure);
  // Main thread: drops what is queued and every later post.
  void close();
  // Runs what is queued now, in order; returns how many ran. Main thread.
  std::size_t drain();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> closures_;
  bool open_ = true;
  bool scheduled_ = false;
};

}  // namespace quorvel::shell
