// Searches in the Unicode lower-cased form of a text without building that form.
//
// The validator looks for ASCII needles in lower-cased HTML. Full lower-casing (root locale)
// lowers ASCII letters, keeps other ASCII bytes, and turns a non-ASCII character into text that
// holds no ASCII byte, with two exceptions: U+212A KELVIN SIGN becomes "k", and U+0130 becomes
// "i" followed by U+0307. So a needle matches where each of its characters is matched by an
// ASCII byte equal to it once lowered, a "k" also by U+212A, and a final "i" also by U+0130.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::gzh {

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `needle` (lower-case ASCII) occurs in the lower-cased `text` with its character
// needle[anchor] at byte `pos` of `text`, which must hold an ASCII byte. `text` is well-formed.
bool folded_match(std::string_view text, std::size_t pos, std::string_view needle,
                  std::size_t anchor);

// Whether `needle` (lower-case ASCII, starting with a character that is not a letter) occurs
// in the lower-cased `text`.
bool folded_contains(std::string_view text, std::string_view needle);

}  // namespace quorvel::gzh
