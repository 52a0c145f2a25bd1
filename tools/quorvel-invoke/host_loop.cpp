#include "host_loop.h"

namespace quorvel::invoke {

void HostLoop::post(std::function<void()> closure) {
  {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(closure));
  }
  wake.notify_one();
}

void HostLoop::run(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> next;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return !queue.empty(); });
      next = std::move(queue.front());
      queue.pop_front();
    }
    next();
  }
}

}  // namespace quorvel::invoke
