#include "shell/key_order.h"

#include <algorithm>

namespace quorvel::shell {

bool KeyOrder::handed_back(const Key& key) const {
  return std::find(unconfirmed_.begin(), unconfirmed_.end(), key) != unconfirmed_.end();
}

bool KeyOrder::key_sent(const Key& key) {
  if (handed_back(key)) return false;
  ++sent_;
  unconfirmed_.push_back(key);
  // A page this far behind is answered by the stall; the oldest keys are forgotten.
  if (unconfirmed_.size() > kKeptKeys) unconfirmed_.pop_front();
  return true;
}

void KeyOrder::release_sent() { release_target_ = std::max(release_target_, releases_seen_) + 1; }

void KeyOrder::page_replaced() {
  // The keys handed over before keep their place in `unconfirmed_`: one handed back later is
  // still no new key.
  offset_ = sent_;
  confirmed_ = sent_;
  releases_seen_ = 0;
  release_target_ = 0;
}

void KeyOrder::start_wait(std::int64_t now_ms) {
  target_ = sent_;
  last_seen_ = 0;
  last_progress_ms_ = now_ms;
}

void KeyOrder::confirm_keys() {
  confirmed_ = target_;
  // Of the keys handed over, the first `confirmed_` are seen: none of them comes back later.
  const std::uint64_t unseen = sent_ - confirmed_;
  while (unconfirmed_.size() > unseen) unconfirmed_.pop_front();
}

void KeyOrder::take_as_seen(std::uint64_t keys_seen, std::uint64_t releases_seen) {
  // From now on the page's count plus this offset is the shell's count.
  offset_ = target_ - keys_seen;
  confirm_keys();
  release_target_ = releases_seen;
}

KeyOrder::Verdict KeyOrder::page_count(std::uint64_t keys_seen, std::uint64_t releases_seen,
                                       bool frame_focused, std::int64_t now_ms) {
  releases_seen_ = releases_seen;
  const bool keys_seen_all = keys_seen + offset_ >= target_;
  if (keys_seen_all) confirm_keys();
  if (keys_seen_all && !releases_in_flight()) return Verdict::Release;
  if (frame_focused) {
    take_as_seen(keys_seen, releases_seen);
    return Verdict::Release;
  }
  if (keys_seen + releases_seen > last_seen_) {
    last_seen_ = keys_seen + releases_seen;
    last_progress_ms_ = now_ms;
    return Verdict::Wait;
  }
  if (now_ms - last_progress_ms_ >= kStallMs) {
    take_as_seen(keys_seen, releases_seen);
    return Verdict::Stalled;
  }
  return Verdict::Wait;
}

}  // namespace quorvel::shell
