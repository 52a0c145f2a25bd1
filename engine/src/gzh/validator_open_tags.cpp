/*
 * Slow path of the open-tag stack: interns names in an open-addressing hash table and pops down to
 * a name that is not on top. Names are added and never removed, so an index stored in an entry or
 * in `recent` stays valid and the table needs no deletion marks.
 */
#include "gzh/validator_open_tags.h"

namespace quorvel::gzh {
namespace {

constexpr std::uint32_t kNone = OpenTagStack::kNone;

std::uint64_t hash_of(const TagName& name) {
  std::uint64_t h = (name.key ^ name.text.size()) * 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 8; i < name.text.size(); ++i) {
    h = (h ^ static_cast<unsigned char>(name.text[i])) * 1099511628211ull;
  }
  return h ^ (h >> 29);
}

bool is_raw_text_element(std::string_view name) {
  return name == "head" || name == "script" || name == "style" || name == "title";
}

// Needs a free slot, or the probe would not end, and a power-of-two table, or the mask would skip
// slots.
void place(OpenTagStack& stack, std::uint32_t index) {
  const std::size_t mask = stack.slots.size() - 1;
  std::size_t i = hash_of(stack.names[index].name) & mask;
  while (stack.slots[i] != 0) i = (i + 1) & mask;
  stack.slots[i] = index + 1;
}

std::uint32_t find_name(const OpenTagStack& stack, const TagName& name) {
  if (stack.slots.empty()) return kNone;
  const std::size_t mask = stack.slots.size() - 1;
  for (std::size_t i = hash_of(name) & mask; stack.slots[i] != 0; i = (i + 1) & mask) {
    const std::uint32_t index = stack.slots[i] - 1;
    if (stack.names[index].name == name) return index;
  }
  return kNone;
}

}  // namespace

std::uint32_t intern_open_name(OpenTagStack& stack, const TagName& name) {
  const std::uint32_t found = find_name(stack, name);
  if (found != kNone) return found;
  const auto index = static_cast<std::uint32_t>(stack.names.size());
  stack.names.push_back({name, 0, is_raw_text_element(name.text)});
  // At most half the slots are used: the first name makes 16, the ninth (18 > 16) makes 32.
  // Growing clears the table, so every name is placed again, the new one included.
  if (stack.names.size() * 2 > stack.slots.size()) {
    stack.slots.assign(stack.slots.empty() ? 16 : stack.slots.size() * 2, 0);
    for (std::uint32_t n = 0; n < stack.names.size(); ++n) place(stack, n);
  } else {
    place(stack, index);
  }
  return index;
}

void pop_open_tag_below_top(OpenTagStack& stack, const TagName& name) {
  const std::uint32_t target = find_name(stack, name);
  // Without the check of `open`, an end tag with no open partner would empty the whole stack.
  if (target == kNone || stack.names[target].open == 0) return;
  // The name is on the stack: pop from the top until its nearest entry is gone.
  // Every entry is popped at most once, so a whole scan stays linear.
  while (!stack.entries.empty()) {
    const bool is_target = stack.entries.back().name == target;
    pop_open_top(stack);
    if (is_target) return;
  }
}

}  // namespace quorvel::gzh
