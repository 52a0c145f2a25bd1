// Internal steps of the Markdown parser, shared by its source files and its tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace quorvel::markdown::detail {

// Cuts well-formed text into lines at every line feed; a carriage return directly before a line
// feed goes with it. A final line feed opens no empty line; an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// Joins the buffered paragraph lines, trims them and adds a Paragraph when anything is left.
// Empties the buffer in any case.
void flush_paragraph(std::vector<std::string_view>& buffer, std::vector<Block>& blocks);

// The list-item test on a trimmed line: "- ", "* ", "+ " or one digit, ". " and more text.
bool is_list_item(std::string_view trimmed_line);

// Strips every outer "|", splits the rest at each "|" and trims every cell.
std::vector<std::string> split_table_cells(std::string_view trimmed_row);

// True when every cell holds only blanks, "-" and ":" (empty cells included).
bool is_separator_row(const std::vector<std::string>& cells);

// Inline spans of text that is already well-formed UTF-8.
std::vector<Inline> parse_inline_well_formed(std::string_view text);

}  // namespace quorvel::markdown::detail
