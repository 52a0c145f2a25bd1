// Full-width punctuation next to Chinese text, and the space stripping of heading badges.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::gzh {

// `text` with ASCII punctuation next to Chinese text made full-width; `text` itself when off.
std::string to_fullwidth_punct(std::string_view text, bool enabled);

// Appends to_fullwidth_punct(text, true).
void append_fullwidth_punct(std::string& out, std::string_view text);

// `text` without its ASCII and ideographic spaces.
std::string strip_spaces(std::string_view text);

}  // namespace quorvel::gzh
