#include "outbound/stream_backlog.h"

namespace quorvel::outbound {

commands::EventReceipt StreamBacklog::hold(std::size_t bytes) {
  {
    std::lock_guard lock(state_->mutex);
    state_->pending += bytes;
  }
  // The receipt may outlive the stream: it keeps the counter alive.
  return commands::EventReceipt([state = state_, bytes] {
    {
      std::lock_guard lock(state->mutex);
      state->pending -= bytes;
    }
    state->room.notify_all();
  });
}

bool StreamBacklog::wait_for_room(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  return state_->room.wait_until(lock, deadline, [this] { return state_->pending <= limit_; });
}

std::size_t StreamBacklog::pending() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

}  // namespace quorvel::outbound
