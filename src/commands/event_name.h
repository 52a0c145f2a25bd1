// The rule for event names that the host emits to the page.
#pragma once

#include <string_view>

namespace quorvel::commands {

inline bool is_event_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

// Non-empty, and only ASCII letters, digits, "-", "/", ":" and "_".
inline bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!is_event_name_char(c)) return false;
  }
  return true;
}

}  // namespace quorvel::commands
