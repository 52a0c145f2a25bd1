// Pointer events kept behind the keys typed before them. WebKit hands key events to the page one
// at a time, each once the page has answered the one before, but pointer events go on at once:
// behind a busy page a click overtook the last keys typed, which then went to the control
// clicked, or to no field at all once the click had changed the page. The shell counts the key
// events it hands to the view, the page counts those it has seen, and while the page has not
// seen every key handed over before it, a pointer button event waits, and every event after it
// with it, in order.
#pragma once

#include <cstdint>

namespace quorvel::shell {

class KeyOrder {
 public:
  // The page may stay silent about some keys (a key typed in a frame of its own, one an input
  // method kept): after this long without a key more seen, the held events go on.
  static constexpr std::int64_t kStallMs = 3000;

  enum class Verdict { Wait, Release };

  // A key press or release handed to the view.
  void key_sent() { ++sent_; }
  // A new document, which has seen no key yet; the keys handed over before it are not its own.
  void page_replaced() {
    offset_ = sent_;
    confirmed_ = sent_;
  }
  // True while some key handed to the view may not have reached the page yet: a pointer button
  // event must then wait.
  bool keys_in_flight() const { return confirmed_ < sent_; }
  // A pointer button event waits from `now_ms` behind every key handed over so far.
  void start_wait(std::int64_t now_ms);
  // The page's answer: the keys it has seen since its document started, and whether a frame of
  // its own has the focus (the keys then go to that frame's document, where the page's count
  // does not see them).
  Verdict page_count(std::uint64_t seen, bool frame_focused, std::int64_t now_ms);

 private:
  void take_as_seen(std::uint64_t seen);

  std::uint64_t sent_ = 0;       // key events handed to the view
  std::uint64_t confirmed_ = 0;  // of those, how many the page is known to have seen
  std::uint64_t offset_ = 0;     // the shell's count when the page's count was zero
  std::uint64_t target_ = 0;     // the count a waiting event waits for
  std::uint64_t last_seen_ = 0;
  std::int64_t last_progress_ms_ = 0;
};

}  // namespace quorvel::shell
