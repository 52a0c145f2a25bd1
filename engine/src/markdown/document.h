// The parsed form of an article: blocks and inline spans.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::markdown {

enum class InlineKind { Text, Bold, Code, Highlight, Underline, Mark };

struct Inline {
  InlineKind kind = InlineKind::Text;
  std::string text;
  bool operator==(const Inline&) const = default;
};

struct Lead {
  std::string text;
  bool operator==(const Lead&) const = default;
};
struct Heading {
  std::uint8_t level = 2;
  std::string text;
  bool operator==(const Heading&) const = default;
};
struct Paragraph {
  std::vector<Inline> spans;
  bool operator==(const Paragraph&) const = default;
};
struct Tags {
  std::vector<Inline> spans;
  bool operator==(const Tags&) const = default;
};
struct Quote {
  std::string text;
  bool operator==(const Quote&) const = default;
};
struct Code {
  std::string lang;
  std::string code;
  bool operator==(const Code&) const = default;
};
struct Image {
  std::string alt;
  std::string src;
  bool gif = false;
  bool operator==(const Image&) const = default;
};
struct List {
  bool ordered = false;
  std::vector<std::string> items;
  bool operator==(const List&) const = default;
};
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool operator==(const Table&) const = default;
};
struct Rule {
  bool operator==(const Rule&) const = default;
};

using Block = std::variant<Lead, Heading, Paragraph, Tags, Quote, Code, Image, List, Table, Rule>;

// For the last branch of a visit over Block, so that a kind without a case does not compile:
//   else static_assert(always_false<B>, "...: block kind without a case");
template <typename>
inline constexpr bool always_false = false;

struct ParsedDocument {
  std::vector<Block> blocks;
  std::optional<std::string> title;
};

}  // namespace quorvel::markdown
