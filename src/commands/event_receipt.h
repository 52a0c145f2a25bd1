// The sender's side of an event on its way to the page: the host keeps the receipt (or a copy)
// until it has handed the event on or dropped it, and the last copy to go tells the sender.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quorvel::commands {

class EventReceipt {
 public:
  EventReceipt() = default;
  explicit EventReceipt(std::function<void()> on_taken)
      : notice_(std::make_shared<Notice>(std::move(on_taken))) {}

  // This copy is done with; the notice runs once every copy is.
  void release() { notice_.reset(); }

 private:
  struct Notice {
    explicit Notice(std::function<void()> f) : on_taken(std::move(f)) {}
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;
    ~Notice() {
      if (on_taken) on_taken();
    }
    std::function<void()> on_taken;
  };
  std::shared_ptr<Notice> notice_;
};

}  // namespace quorvel::commands
