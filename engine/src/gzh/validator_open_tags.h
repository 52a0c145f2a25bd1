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
  // The name of the entry popped last, tried after the top: a tag often follows a sibling of
  // the same name.
  std::uint32_t recent = 0xFFFFFFFFu;
};

void push_open_tag(OpenTagStack& stack, const TagName& name, bool leaf, bool code);

// Removes the nearest entry named exactly `name` and every entry above it.
void pop_open_tag(OpenTagStack& stack, const TagName& name);

// Whether the innermost open tag is a raw text element.
bool in_raw_text(const OpenTagStack& stack);

}  // namespace quorvel::gzh
