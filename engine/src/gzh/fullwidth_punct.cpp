#include "gzh/renderer.h"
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

std::string to_fullwidth_punct(std::string_view text, bool enabled) {
  if (!enabled) return std::string(text);
  const std::u32string chars = text::decode(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const char32_t wide = fullwidth_of(c);
    const bool cjk_before = i > 0 && text::is_cjk_ideograph(chars[i - 1]);
    const bool cjk_after = i + 1 < chars.size() && text::is_cjk_ideograph(chars[i + 1]);
    text::append_utf8(out, wide != 0 && (cjk_before || cjk_after) ? wide : c);
  }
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
