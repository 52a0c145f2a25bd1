// Pointer events kept behind the keys typed before them, and keys behind the click before them.
// WebKit hands key events to the page one at a time, each once the page has answered the one
// before, but pointer events go by a queue of their own: behind a busy page a click overtook the
// last keys typed, which then went to the control clicked, or to no field at all once the click
// had changed the page. The shell counts the key events it hands to the view, the page counts
// those it has seen, and while the page has not seen every key handed over before it, a pointer
// button event waits, and every event after it with it, in order. When the waiting events go on,
// a key behind a button release waits in turn until the page has seen that release: handed over
// at once, the key overtook it (a select-all undone by the click's release, a key landing before
// the focus moved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace quorvel::shell {

class KeyOrder {
 public:
  // The page may stay silent about some events (a key typed in a frame of its own, one an input
  // method kept, a release outside any document): after this long without one more seen, the
  // held events go on.
  static constexpr std::int64_t kStallMs = 3000;
  // Keys remembered for telling a key handed back from a new one (see key_sent).
  static constexpr std::size_t kKeptKeys = 1024;

  // Stalled: the held events go on although the page has not reported everything before them.
  enum class Verdict { Wait, Release, Stalled };

  // What tells one key event from another: a key handed back is the same event again.
  struct Key {
    int type = 0;
    std::uint32_t time = 0;
    std::uint16_t keycode = 0;
    bool operator==(const Key&) const = default;
  };

  // A key press or release handed to the view. WebKit hands a key that the page left unhandled
  // to the view's parents again, through the view's own signal, once the page has answered it,
  // however many keys came in meanwhile; that is no new key: false, and it is not counted.
  bool key_sent(const Key& key);
  // True for a key handed over before and not yet known to be seen by the page.
  bool handed_back(const Key& key) const;
  // A pointer button release handed to the view while keys wait behind it.
  void release_sent();
  // A new document, which has seen no event yet; those handed over before it are not its own.
  void page_replaced();
  // True while some key handed to the view may not have reached the page yet: a pointer button
  // event must then wait.
  bool keys_in_flight() const { return confirmed_ < sent_; }
  // True while a release handed to the view may not have reached the page yet: a key must then
  // wait.
  bool releases_in_flight() const { return releases_seen_ < release_target_; }
  // An event waits from `now_ms` behind every key and release handed over so far.
  void start_wait(std::int64_t now_ms);
  // The page's answer: the keys and the pointer button releases it has seen since its document
  // started, and whether a frame of its own has the focus (the events then go to that frame's
  // document, where the page's counts do not see them).
  Verdict page_count(std::uint64_t keys_seen, std::uint64_t releases_seen, bool frame_focused,
                     std::int64_t now_ms);

 private:
  void take_as_seen(std::uint64_t keys_seen, std::uint64_t releases_seen);
  void confirm_keys();

  std::uint64_t sent_ = 0;       // key events handed to the view
  std::uint64_t confirmed_ = 0;  // of those, how many the page is known to have seen
  std::uint64_t offset_ = 0;     // the shell's count when the page's count was zero
  std::uint64_t target_ = 0;     // the count a waiting event waits for
  // The keys handed over and not yet known to be seen, newest last: a key handed back is one of
  // them (WebKit hands it back before the page's count that includes it reaches the shell).
  std::deque<Key> unconfirmed_;
  std::uint64_t releases_seen_ = 0;   // the page's count of releases at its last answer
  std::uint64_t release_target_ = 0;  // the page's count once it has seen every release handed
  std::uint64_t last_seen_ = 0;       // keys and releases the page had seen at its last answer
  std::int64_t last_progress_ms_ = 0;
};

}  // namespace quorvel::shell
