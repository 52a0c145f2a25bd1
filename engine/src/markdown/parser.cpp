#include "markdown/parser.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "markdown/parser_steps.h"
#include "text/text.h"

namespace quorvel::markdown {
namespace {

using Lines = std::vector<std::string_view>;

constexpr std::string_view kTagsStart = "<!-- quorvel-tags:start -->";
constexpr std::string_view kTagsEnd = "<!-- quorvel-tags:end -->";

std::string join_lines(const std::vector<std::string_view>& pieces) {
  std::size_t size = pieces.size();
  for (const std::string_view piece : pieces) size += piece.size();
  std::string joined;
  joined.reserve(size);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += pieces[i];
  }
  return joined;
}

// Reads a front matter opened by a first line "---". Sets `title` from its "title:" lines (the
// last one wins) and returns the line where block parsing starts.
std::size_t read_front_matter(const Lines& lines, std::optional<std::string>& title) {
  if (lines.empty() || text::trim(lines[0]) != "---") return 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (text::trim(lines[i]) == "---") return i + 1;
    const std::string_view line = text::trim_start(lines[i]);
    if (!line.starts_with("title:")) continue;
    std::string_view value = text::trim(line.substr(6));
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    title = std::string(value);
  }
  return 0;
}

// The tags block after its start marker at `start`; returns the line after the end marker.
std::size_t read_tags(const Lines& lines, std::size_t start, std::vector<Block>& blocks) {
  std::vector<std::string_view> kept;
  std::size_t i = start + 1;
  for (; i < lines.size(); ++i) {
    const std::string_view line = text::trim(lines[i]);
    if (line == kTagsEnd) {
      ++i;
      break;
    }
    if (!line.empty()) kept.push_back(line);
  }
  const std::string joined = join_lines(kept);
  if (!joined.empty()) blocks.emplace_back(Tags{detail::parse_inline_well_formed(joined)});
  return i;
}

// A fenced code block opened at `start` by the trimmed line `opening`.
std::size_t read_code(const Lines& lines, std::size_t start, std::string_view opening,
                      std::vector<Block>& blocks) {
  std::vector<std::string_view> body;
  std::size_t i = start + 1;
  for (; i < lines.size(); ++i) {
    if (text::trim(lines[i]) == "```") {
      ++i;
      break;
    }
    body.push_back(lines[i]);
  }
  blocks.emplace_back(Code{std::string(text::trim(opening.substr(3))), join_lines(body)});
  return i;
}

// Consecutive quote lines from `start`; the document's first quote is its Lead.
std::size_t read_quote(const Lines& lines, std::size_t start, bool& lead_taken,
                       std::vector<Block>& blocks) {
  std::vector<std::string_view> pieces;
  std::size_t i = start;
  for (; i < lines.size(); ++i) {
    std::string_view line = text::trim(lines[i]);
    if (line.empty() || line.front() != '>') break;
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
    pieces.push_back(line);
  }
  std::string quote(text::trim(join_lines(pieces)));
  if (lead_taken) {
    blocks.emplace_back(Quote{std::move(quote)});
  } else {
    blocks.emplace_back(Lead{std::move(quote)});
    lead_taken = true;
  }
  return i;
}

// Whether the Unicode lower-cased `src` ends with ".gif". Lower-casing turns a non-ASCII character
// into ASCII only for U+212A ("k") and U+0130 ("i" followed by U+0307), so that holds exactly when
// the last four bytes are ".gif" in ASCII letters of either case.
bool ends_with_gif(std::string_view src) {
  if (src.size() < 4) return false;
  const std::string_view tail = src.substr(src.size() - 4);
  static constexpr std::string_view kGif = ".gif";
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kGif[i]) return false;
  }
  return true;
}

// An image line "![alt](src)"; a line without "](" gives nothing.
void read_image(std::string_view line, std::vector<Block>& blocks) {
  const std::string_view rest = line.substr(2);
  const std::size_t middle = rest.find("](");
  if (middle == std::string_view::npos) return;
  std::string_view src = rest.substr(middle + 2);
  while (!src.empty() && src.back() == ')') src.remove_suffix(1);
  const bool gif = ends_with_gif(src);
  blocks.emplace_back(Image{std::string(rest.substr(0, middle)), std::string(src), gif});
}

// Consecutive list items from `start`; the first line's marker decides `ordered`.
std::size_t read_list(const Lines& lines, std::size_t start, std::vector<Block>& blocks) {
  List list;
  const std::string_view first = text::trim(lines[start]);
  list.ordered = first[0] >= '0' && first[0] <= '9';
  std::size_t i = start;
  for (; i < lines.size(); ++i) {
    const std::string_view line = text::trim(lines[i]);
    if (!detail::is_list_item(line)) break;
    const bool digit_marker = line[0] >= '0' && line[0] <= '9';
    list.items.emplace_back(line.substr(digit_marker ? 3 : 2));
  }
  blocks.emplace_back(std::move(list));
  return i;
}

// Consecutive table rows from `start`; separator rows are dropped, the first row left is the
// header, and a table with no row left gives nothing.
std::size_t read_table(const Lines& lines, std::size_t start, std::vector<Block>& blocks) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = start;
  for (; i < lines.size(); ++i) {
    const std::string_view line = text::trim(lines[i]);
    if (line.empty() || line.front() != '|' || line.back() != '|') break;
    std::vector<std::string> cells = detail::split_table_cells(line);
    if (!detail::is_separator_row(cells)) rows.push_back(std::move(cells));
  }
  if (!rows.empty()) {
    Table table;
    table.header = std::move(rows.front());
    table.rows.assign(std::make_move_iterator(rows.begin() + 1),
                      std::make_move_iterator(rows.end()));
    blocks.emplace_back(std::move(table));
  }
  return i;
}

bool opens_table(std::string_view line) {
  if (line.empty() || line.front() != '|' || line.back() != '|') return false;
  return line.find('|', 1) != std::string_view::npos;
}

}  // namespace

ParsedDocument parse_markdown(std::string_view input) {
  std::string storage;
  const Lines lines = detail::split_lines(text::well_formed_view(input, storage));
  ParsedDocument doc;
  std::vector<Block>& blocks = doc.blocks;
  std::vector<std::string_view> paragraph;
  bool lead_taken = false;

  std::size_t i = read_front_matter(lines, doc.title);
  while (i < lines.size()) {
    const std::string_view kept = text::trim_end(lines[i]);
    const std::string_view line = text::trim_start(kept);
    if (line.empty()) {
      detail::flush_paragraph(paragraph, blocks);
      ++i;
      continue;
    }
    if (line == kTagsStart) {
      detail::flush_paragraph(paragraph, blocks);
      i = read_tags(lines, i, blocks);
      continue;
    }
    if (line.starts_with("<!--") && line.ends_with("-->")) {
      detail::flush_paragraph(paragraph, blocks);
      ++i;
      continue;
    }
    if (line.starts_with("# ") && !doc.title) {
      detail::flush_paragraph(paragraph, blocks);
      doc.title = std::string(text::trim(line.substr(2)));
      ++i;
      continue;
    }
    if (line.starts_with("## ") || line.starts_with("### ")) {
      detail::flush_paragraph(paragraph, blocks);
      const std::uint8_t level = line.starts_with("## ") ? 2 : 3;
      blocks.emplace_back(Heading{level, std::string(text::trim(line.substr(level + 1)))});
      ++i;
      continue;
    }
    if (line == "---" || line == "***" || line == "___") {
      detail::flush_paragraph(paragraph, blocks);
      blocks.emplace_back(Rule{});
      ++i;
      continue;
    }
    if (line.starts_with("```")) {
      detail::flush_paragraph(paragraph, blocks);
      i = read_code(lines, i, line, blocks);
      continue;
    }
    if (line.starts_with('>')) {
      detail::flush_paragraph(paragraph, blocks);
      i = read_quote(lines, i, lead_taken, blocks);
      continue;
    }
    if (line.starts_with("![")) {
      detail::flush_paragraph(paragraph, blocks);
      read_image(line, blocks);
      ++i;
      continue;
    }
    if (detail::is_list_item(line)) {
      detail::flush_paragraph(paragraph, blocks);
      i = read_list(lines, i, blocks);
      continue;
    }
    if (opens_table(line)) {
      detail::flush_paragraph(paragraph, blocks);
      i = read_table(lines, i, blocks);
      continue;
    }
    paragraph.push_back(kept);
    ++i;
  }
  detail::flush_paragraph(paragraph, blocks);
  return doc;
}

}  // namespace quorvel::markdown
