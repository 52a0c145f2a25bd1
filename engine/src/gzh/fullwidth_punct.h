// Full-width punctuation next to Chinese text, written into a buffer.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::gzh {

// Appends to_fullwidth_punct(text, true).
void append_fullwidth_punct(std::string& out, std::string_view text);

}  // namespace quorvel::gzh
