/*
 * Helpers for block-level Markdown parsing: they cut text into lines, recognise list items and
 * table separators, split table rows, and turn collected lines into a Paragraph block. Lines are
 * views, so the text they were cut from must outlive them; table cells are copies.
 */
#include <cstddef>

#include "markdown/parser_steps.h"
#include "text/text.h"

namespace quorvel::markdown::detail {

// A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b". A carriage return is
// dropped only directly before a line feed.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t end = feed;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}

void flush_paragraph(std::vector<std::string_view>& buffer, std::vector<Block>& blocks) {
  if (!buffer.empty()) {
    std::size_t size = buffer.size();
    for (const std::string_view line : buffer) size += line.size();
    std::string joined;
    joined.reserve(size);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      if (i > 0) joined += '\n';
      joined += buffer[i];
    }
    const std::string_view content = text::trim(joined);
    if (!content.empty()) blocks.emplace_back(Paragraph{parse_inline_well_formed(content)});
  }
  buffer.clear();
}

bool is_list_item(std::string_view line) {
  if (line.size() <= 1) return false;
  if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")) return true;
  // Just one digit is accepted: "1. a" is an item, while "10. a" and "1. " are not.
  return line.size() >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] == '.' && line[2] == ' ';
}

// All outer pipes go, inner ones separate: "|a||b|" gives "a", "" and "b", but "||a|" only "a". An
// empty row gives one empty cell.
std::vector<std::string> split_table_cells(std::string_view row) {
  while (!row.empty() && row.front() == '|') row.remove_prefix(1);
  while (!row.empty() && row.back() == '|') row.remove_suffix(1);
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t pipe = row.find('|', start);
    const std::size_t end = pipe == std::string_view::npos ? row.size() : pipe;
    cells.emplace_back(text::trim(row.substr(start, end - start)));
    if (pipe == std::string_view::npos) break;
    start = pipe + 1;
  }
  return cells;
}

// Blank cells pass too, and so does an empty list.
bool is_separator_row(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    if (cell.find_first_not_of(" -:") != std::string::npos) return false;
  }
  return true;
}

}  // namespace quorvel::markdown::detail
