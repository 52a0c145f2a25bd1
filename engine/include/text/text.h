// UTF-8 and Unicode helpers shared by the engine. Pure functions, no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::text {

// Returns `s` with every ill-formed UTF-8 sequence replaced by U+FFFD
// (one replacement per maximal ill-formed subpart, as the Unicode standard recommends).
std::string sanitize_utf8(std::string_view s);

// True when `s` is well-formed UTF-8.
bool is_well_formed_utf8(std::string_view s);

// `s` itself when it is well-formed, otherwise sanitize_utf8(s) stored in `storage`.
std::string_view well_formed_view(std::string_view s, std::string& storage);

// Decodes the next code point of well-formed UTF-8 at `pos` and advances `pos`.
// Ill-formed input yields U+FFFD and advances by at least one byte.
char32_t next_code_point(std::string_view s, std::size_t& pos);

// Decodes a whole text into code points (ill-formed sequences become U+FFFD).
std::u32string decode(std::string_view s);

void append_utf8(std::string& out, char32_t cp);
std::string encode(std::u32string_view s);

// Number of code points in well-formed UTF-8.
std::size_t char_count(std::string_view s);

// The Unicode White_Space property (U+3000 ideographic space included).
bool is_white_space(char32_t cp);

// CJK ideograph: U+4E00..U+9FFF or U+3400..U+4DBF.
constexpr bool is_cjk_ideograph(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}

// True when the text holds at least one CJK ideograph.
bool contains_cjk(std::string_view s);

// Remove White_Space characters from both ends / the start / the end.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Full Unicode lower-casing (root locale).
std::string to_lower(std::string_view s);

// The first `n` code points of `s` (the whole text when it is shorter).
std::string_view first_chars(std::string_view s, std::size_t n);

// Whether this processor runs the vector instruction sets that the text scans may use.
bool cpu_runs_ssse3();
bool cpu_runs_avx2();

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

}  // namespace quorvel::text
