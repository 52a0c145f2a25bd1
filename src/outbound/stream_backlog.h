// The bytes of one stream's events that the host has not handed on yet. The stream's transfer
// waits while they exceed a limit, so that a server that sends without end cannot fill the
// host's queue faster than the page takes the events.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "commands/event_receipt.h"

namespace quorvel::outbound {

class StreamBacklog {
 public:
  explicit StreamBacklog(std::size_t limit) : limit_(limit) {}

  // Counts `bytes` as on their way until the receipt's last copy is gone.
  commands::EventReceipt hold(std::size_t bytes);

  // Waits while more than the limit is on its way; gives up at `deadline` and returns false.
  bool wait_for_room(std::chrono::steady_clock::time_point deadline);

  std::size_t pending() const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable room;
    std::size_t pending = 0;
  };
  std::size_t limit_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvel::outbound
