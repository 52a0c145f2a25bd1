// The stack of open tags seen by the validator's tag scan.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel::gzh {

struct OpenTag {
  std::string name;  // case as written
  bool leaf = false;
  bool code = false;
};

struct OpenTagStack {
  std::vector<OpenTag> entries;
  // How many entries of each name are on the stack, so that closing a name that is
  // not open costs nothing.
  std::unordered_map<std::string, std::size_t> open_per_name;
  std::size_t open_leaf = 0;
  std::size_t open_code = 0;
};

void push_open_tag(OpenTagStack& stack, OpenTag tag);

// Removes the nearest entry named exactly `name` and every entry above it.
void pop_open_tag(OpenTagStack& stack, std::string_view name);

}  // namespace quorvel::gzh
