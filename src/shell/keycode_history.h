// What a keycode meant when its key event happened. A tool that types a character outside the
// keymap (an on-screen keyboard, a remote desktop, a text expander, xdotool) maps a spare keycode
// to it just before the key event and maps it away or to the next character right after. GDK
// reads the keycode's meaning when the window's thread reads the event: a thread busy for a few
// milliseconds then read the next character, or none (a character dropped or changed). The
// shell's watcher (keycode_watch.cpp) notes each new mapping as the server announces it, with
// the server's time, on a thread of its own; a key event is then read as its keycode meant at
// the event's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace quorvel::shell {

class KeycodeHistory {
 public:
  // Mappings remembered, newest last.
  static constexpr std::size_t kKept = 256;
  // A mapping newer than this before a key event may have changed under it.
  static constexpr std::uint32_t kFreshMs = 2000;

  // From server time `time` on, `keycode` means `symbol` at every level (0: nothing), or, with
  // `single` false, symbols that depend on the modifiers, which GDK reads itself.
  void mapped(std::uint32_t time, std::uint16_t keycode, std::uint32_t symbol, bool single);

  // The symbol `keycode` meant at `time`, when it was mapped to one symbol (or to nothing)
  // shortly before and has been mapped anew since; otherwise nothing to correct.
  std::optional<std::uint32_t> symbol_at(std::uint16_t keycode, std::uint32_t time) const;

 private:
  struct Mapping {
    std::uint32_t time;
    std::uint16_t keycode;
    std::uint32_t symbol;
    bool single;
  };
  std::deque<Mapping> mappings_;
};

}  // namespace quorvel::shell
