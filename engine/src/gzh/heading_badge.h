// Number and English label of a level-2 heading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::gzh {

struct HeadingBadge {
  std::string number;  // "", "∞" or the counter with at least two digits
  std::string label;
};

// `counter` is the render's level-2 heading counter; it advances for numbered headings.
HeadingBadge heading_badge(std::string_view heading_text, bool auto_number, std::uint64_t& counter);

}  // namespace quorvel::gzh
