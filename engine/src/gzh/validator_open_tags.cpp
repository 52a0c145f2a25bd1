#include "gzh/validator_open_tags.h"

#include <utility>

namespace quorvel::gzh {

void push_open_tag(OpenTagStack& stack, OpenTag tag) {
  if (tag.leaf) ++stack.open_leaf;
  if (tag.code) ++stack.open_code;
  ++stack.open_per_name[tag.name];
  stack.entries.push_back(std::move(tag));
}

void pop_open_tag(OpenTagStack& stack, std::string_view name) {
  auto found = stack.open_per_name.find(std::string(name));
  if (found == stack.open_per_name.end() || found->second == 0) return;
  // The name is on the stack: pop from the top until its nearest entry is gone.
  // Every entry is popped at most once, so a whole scan stays linear.
  while (!stack.entries.empty()) {
    OpenTag& top = stack.entries.back();
    if (top.leaf && stack.open_leaf > 0) --stack.open_leaf;
    if (top.code && stack.open_code > 0) --stack.open_code;
    const bool is_target = top.name == name;
    auto count = stack.open_per_name.find(top.name);
    if (--count->second == 0) stack.open_per_name.erase(count);
    stack.entries.pop_back();
    if (is_target) return;
  }
}

}  // namespace quorvel::gzh
