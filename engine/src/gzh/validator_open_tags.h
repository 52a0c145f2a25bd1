// The stack of open tags seen by the validator's tag scan. Names are kept as views into the
// scanned HTML and interned, so that pushing and popping cost no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::gzh {

// A tag name with its first eight bytes packed into a number, for quick comparison.
struct TagName {
  std::string_view text;  // case as written
  std::uint64_t key = 0;

  bool operator==(const TagName& other) const {
    return key == other.key && text.size() == other.text.size() &&
           (text.size() <= 8 || text.substr(8) == other.text.substr(8));
  }
};

inline TagName make_tag_name(std::string_view text) {
  TagName name{text, 0};
  const std::size_t packed = text.size() < 8 ? text.size() : 8;
  for (std::size_t i = 0; i < packed; ++i) {
    name.key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return name;
}

struct OpenTagStack {
  struct Name {
    TagName name;
    std::size_t open = 0;   // entries of this name on the stack
    bool raw_text = false;  // head, script, style or title
  };
  struct Entry {
    std::uint32_t name = 0;
    bool leaf = false;
    bool code = false;
  };
  std::vector<Name> names;
  std::vector<std::uint32_t> slots;  // hash table: name index + 1, 0 when free
  std::vector<Entry> entries;
  std::size_t open_leaf = 0;
  std::size_t open_code = 0;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // The name of the entry popped last, tried after the top: a tag often follows a sibling of
  // the same name.
  std::uint32_t recent = kNone;
};

// The index of `name` in stack.names, added when it is new.
std::uint32_t intern_open_name(OpenTagStack& stack, const TagName& name);

// pop_open_tag where the top entry has another name.
void pop_open_tag_below_top(OpenTagStack& stack, const TagName& name);

inline void pop_open_top(OpenTagStack& stack) {
  const OpenTagStack::Entry top = stack.entries.back();
  if (top.leaf) --stack.open_leaf;
  if (top.code) --stack.open_code;
  --stack.names[top.name].open;
  stack.recent = top.name;
  stack.entries.pop_back();
}

// Inline for the common cases, the name of the top or the one popped last; the rest goes
// through the table.
inline void push_open_tag(OpenTagStack& stack, const TagName& name, bool leaf, bool code) {
  std::uint32_t index;
  if (!stack.entries.empty() && stack.names[stack.entries.back().name].name == name) {
    index = stack.entries.back().name;
  } else if (stack.recent != OpenTagStack::kNone && stack.names[stack.recent].name == name) {
    index = stack.recent;
  } else {
    index = intern_open_name(stack, name);
  }
  if (leaf) ++stack.open_leaf;
  if (code) ++stack.open_code;
  ++stack.names[index].open;
  stack.entries.push_back({index, leaf, code});
}

// Removes the nearest entry named exactly `name` and every entry above it.
inline void pop_open_tag(OpenTagStack& stack, const TagName& name) {
  if (stack.entries.empty()) return;
  if (stack.names[stack.entries.back().name].name == name) {
    pop_open_top(stack);
  } else {
    pop_open_tag_below_top(stack, name);
  }
}

// Whether the innermost open tag is a raw text element.
inline bool in_raw_text(const OpenTagStack& stack) {
  return !stack.entries.empty() && stack.names[stack.entries.back().name].raw_text;
}

}  // namespace quorvel::gzh
