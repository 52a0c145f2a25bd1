#include "host_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quorvel::invoke {

HostLoop::HostLoop() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

HostLoop::~HostLoop() { ::close(wake_fd_); }

void HostLoop::post(std::function<void()> closure) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(closure));
  }
  const std::uint64_t one = 1;
  // Only fails when the counter is already due, which wakes the loop as well.
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void HostLoop::run_posted() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    next();
  }
}

bool HostLoop::wait(int fd) {
  pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  const nfds_t count = fd >= 0 ? 2 : 1;
  if (::poll(watched, count, -1) < 0) {
    // Interrupted, or failed: run what is posted, and on failure let a read of the input tell.
    const int error = errno;
    run_posted();
    return fd >= 0 && error != EINTR;
  }
  if (watched[0].revents != 0) run_posted();
  return fd >= 0 && watched[1].revents != 0;
}

}  // namespace quorvel::invoke
