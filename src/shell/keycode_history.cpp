#include "shell/keycode_history.h"

namespace quorvel::shell {

void KeycodeHistory::mapped(std::uint32_t time, std::uint16_t keycode, std::uint32_t symbol,
                            bool single) {
  mappings_.push_back({time, keycode, symbol, single});
  if (mappings_.size() > kKept) mappings_.pop_front();
}

std::optional<std::uint32_t> KeycodeHistory::symbol_at(std::uint16_t keycode,
                                                       std::uint32_t time) const {
  // The newest mapping at or before `time`; and whether one came after it, which is what
  // makes GDK's later reading wrong.
  const Mapping* at = nullptr;
  const Mapping* before_at = nullptr;
  bool changed_since = false;
  for (const Mapping& m : mappings_) {
    if (m.keycode != keycode) continue;
    // Server times wrap after 49 days: compared as a distance.
    if (static_cast<std::int32_t>(time - m.time) >= 0) {
      before_at = at;
      at = &m;
      changed_since = false;
    } else {
      changed_since = true;
    }
  }
  // A mapping away in the same millisecond as the key came after it: the key had the one before.
  if (at != nullptr && at->symbol == 0 && at->time == time && before_at != nullptr &&
      before_at->symbol != 0) {
    at = before_at;
    changed_since = true;
  }
  if (at == nullptr || !changed_since || !at->single || time - at->time > kFreshMs)
    return std::nullopt;
  return at->symbol;
}

}  // namespace quorvel::shell
