// The driver's stand-in for the GUI event loop: closures posted from any thread run in order
// on the thread that waits, which also watches the input, so that reading a line and running
// the command it asks for take no hand-over between threads.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace quorvel::invoke {

class HostLoop {
 public:
  HostLoop();
  ~HostLoop();
  HostLoop(const HostLoop&) = delete;
  HostLoop& operator=(const HostLoop&) = delete;

  // Callable from any thread.
  void post(std::function<void()> closure);

  // Waits until a closure has been posted or `fd` (when not negative) can be read, runs the
  // posted closures, and tells whether `fd` can be read.
  bool wait(int fd);

 private:
  void run_posted();

  int wake_fd_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quorvel::invoke
