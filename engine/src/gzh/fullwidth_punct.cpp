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

}  // namespace

// One pass with the previous and the next character at hand; a punctuation mark becomes
// full-width when a CJK ideograph touches it.
void append_fullwidth_punct(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 16);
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

std::string strip_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = text::next_code_point(text, pos);
    if (c != U' ' && c != U'\u3000') out.append(text.substr(start, pos - start));
  }
  return out;
}

}  // namespace quorvel::gzh
