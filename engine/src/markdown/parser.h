// The article Markdown dialect: a line-based block parser and the inline span parser.
// Pure functions; any text (ill-formed UTF-8 read as U+FFFD) gives a document.
#pragma once

#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace quorvel::markdown {

ParsedDocument parse_markdown(std::string_view text);

std::vector<Inline> parse_inline(std::string_view text);

}  // namespace quorvel::markdown
