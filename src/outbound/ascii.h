// ASCII case folding as the wire formats define it (schemes, hosts, header names, charset
// labels): only A to Z change, whatever the locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvel::outbound {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

inline bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace quorvel::outbound
