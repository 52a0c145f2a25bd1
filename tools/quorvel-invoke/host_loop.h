// The driver's stand-in for the GUI event loop: closures posted from any thread run in order
// on the thread that calls run().
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quorvel::invoke {

struct HostLoop {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;

  void post(std::function<void()> closure);

  // Runs posted closures until `done()` holds after one of them (checked on the loop thread).
  void run(const std::function<bool()>& done);
};

}  // namespace quorvel::invoke
