#include "shell/key_order.h"

namespace quorvel::shell {

void KeyOrder::start_wait(std::int64_t now_ms) {
  target_ = sent_;
  last_seen_ = 0;
  last_progress_ms_ = now_ms;
}

void KeyOrder::take_as_seen(std::uint64_t seen) {
  // From now on the page's count plus this offset is the shell's count.
  offset_ = target_ - seen;
  confirmed_ = target_;
}

KeyOrder::Verdict KeyOrder::page_count(std::uint64_t seen, bool frame_focused,
                                       std::int64_t now_ms) {
  if (seen + offset_ >= target_) {
    confirmed_ = target_;
    return Verdict::Release;
  }
  if (frame_focused) {
    take_as_seen(seen);
    return Verdict::Release;
  }
  if (seen > last_seen_) {
    last_seen_ = seen;
    last_progress_ms_ = now_ms;
    return Verdict::Wait;
  }
  if (now_ms - last_progress_ms_ >= kStallMs) {
    take_as_seen(seen);
    return Verdict::Release;
  }
  return Verdict::Wait;
}

}  // namespace quorvel::shell
