#include "gzh/fullwidth_punct.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

char32_t fullwidth_of(char32_t c) {
  switch (c) {
    case U',': return U'\uFF0C';
    case U'.': return U'\u3002';
    case U'!': return U'\uFF01';
    case U'?': return U'\uFF1F';
    case U':': return U'\uFF1A';
    case U';': return U'\uFF1B';
    case U'"': return U'\u201C';
    case U'\'': return U'\u2019';
    default: return 0;
  }
}

// Whether the three bytes at `p` of well-formed text encode a CJK ideograph (every one of
// them takes three bytes, with a lead byte from E3 to E9).
bool cjk_ideograph_at(const char* p) {
  const auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0xE3 || b0 > 0xE9) return false;
  const char32_t cp = (char32_t{b0 & 0x0Fu} << 12) |
                      (char32_t{static_cast<unsigned char>(p[1]) & 0x3Fu} << 6) |
                      char32_t{static_cast<unsigned char>(p[2]) & 0x3Fu};
  return text::is_cjk_ideograph(cp);
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Well-formed text: the characters that stay are copied as runs of bytes, and only the ASCII
// punctuation marks look at their neighbours.
void append_fullwidth_well_formed(std::string& out, std::string_view text) {
  const char* d = text.data();
  const std::size_t n = text.size();
  std::size_t copied = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(d[i]);
    if (b >= 0x80) continue;
    const char32_t wide = fullwidth_of(b);
    if (wide == 0) continue;
    const bool cjk_before = i >= 3 && is_continuation(d[i - 1]) && is_continuation(d[i - 2]) &&
                            cjk_ideograph_at(d + i - 3);
    const bool cjk_after = n - i > 3 && cjk_ideograph_at(d + i + 1);
    if (!cjk_before && !cjk_after) continue;
    out.append(d + copied, i - copied);
    text::append_utf8(out, wide);
    copied = i + 1;
  }
  out.append(d + copied, n - copied);
}

}  // namespace

// One pass with the previous and the next character at hand; a punctuation mark becomes
// full-width when a CJK ideograph touches it.
void append_fullwidth_punct(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 16);
  if (text::is_well_formed_utf8(text)) {
    append_fullwidth_well_formed(out, text);
    return;
  }
  // Ill-formed sequences are read, and written, as U+FFFD.
  bool cjk_before = false;
  std::size_t pos = 0;
  char32_t c = 0;
  bool have = false;
  if (pos < text.size()) {
    c = text::next_code_point(text, pos);
    have = true;
  }
  while (have) {
    char32_t next = 0;
    const bool has_next = pos < text.size();
    if (has_next) next = text::next_code_point(text, pos);
    const bool cjk = text::is_cjk_ideograph(c);
    const char32_t wide = fullwidth_of(c);
    const bool cjk_after = has_next && text::is_cjk_ideograph(next);
    text::append_utf8(out, wide != 0 && (cjk_before || cjk_after) ? wide : c);
    cjk_before = cjk;
    c = next;
    have = has_next;
  }
}

std::string to_fullwidth_punct(std::string_view text, bool enabled) {
  if (!enabled) return std::string(text);
  std::string out;
  append_fullwidth_punct(out, text);
  return out;
}

// Every " " is a character of its own, and so is every E3 80 80 (U+3000): E3 always starts a
// character, well-formed or not. So both are found on bytes and the rest is copied as it is.
std::string strip_spaces(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t skip = 0;
    if (text[i] == ' ') {
      skip = 1;
    } else if (text[i] == kIdeographicSpace[0] && text.substr(i, 3) == kIdeographicSpace) {
      skip = 3;
    } else {
      continue;
    }
    out.append(text, copied, i - copied);
    copied = i + skip;
    i += skip - 1;
  }
  out.append(text, copied, std::string_view::npos);
  return out;
}

}  // namespace quorvel::gzh
