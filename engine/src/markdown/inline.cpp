#include <bit>
#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "markdown/parser.h"
#include "markdown/parser_steps.h"
#include "text/text.h"

namespace quorvel::markdown {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_ascii_punctuation(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// Searches for a closing delimiter. A failed search from `from` means no later search from a
// position at or after it can succeed, so it is remembered and such searches return at once;
// this keeps unmatched openers linear.
struct CloserSearch {
  std::string_view text;
  std::string_view closer;
  std::size_t failed_from = npos;

  std::size_t find(std::size_t from) {
    if (from >= failed_from) return npos;
    const std::size_t at = text.find(closer, from);
    if (at == npos) failed_from = from;
    return at;
  }
};

// One reading of the text. With `kCountOnly` it only counts the spans it would make, so that the
// span list can be allocated once at its final size (a list of millions of tiny spans would
// otherwise be copied on every growth).
template <bool kCountOnly>
class InlineParser {
 public:
  explicit InlineParser(std::string_view text) : text_(text) {}

  std::size_t count() {
    read();
    return span_count_;
  }

  std::vector<Inline> run(std::size_t expected_spans) {
    spans_.reserve(expected_spans);
    read();
    return std::move(spans_);
  }

 private:
  void read() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      const std::size_t plain_end = next_delimiter(pos);
      add_text(pos, plain_end - pos);
      if (plain_end >= text_.size()) break;
      pos = step(plain_end);
    }
    flush_text();
  }

  // Handles the character at `pos` and returns the position after what it consumed. Delimiters
  // are ASCII, so they are matched on bytes; any other byte, including the bytes of a multi-byte
  // character, is copied to the text buffer unchanged.
  std::size_t step(std::size_t pos) {
    const char c = text_[pos];
    const std::size_t rest = text_.size() - pos;
    switch (c) {
      case '\\':
        if (rest >= 2 && is_ascii_punctuation(text_[pos + 1])) {
          add_text(pos + 1, 1);
          return pos + 2;
        }
        break;
      case '`':
        if (rest >= 2) {
          const std::size_t close = backtick_.find(pos + 1);
          if (close != npos) return open_span(InlineKind::Code, pos + 1, close, close + 1);
        }
        break;
      case '*': return pair(pos, bold_, InlineKind::Bold);
      case '=': return pair(pos, highlight_, InlineKind::Highlight);
      case '+': return pair(pos, underline_pair_, InlineKind::Underline);
      case '~': return pair(pos, mark_, InlineKind::Mark);
      case '<':
        // Seven characters take at least seven bytes; a found "</u>" implies them anyway.
        if (rest >= 7 && text_.compare(pos, 3, "<u>") == 0) {
          const std::size_t close = underline_tag_.find(pos + 3);
          if (close != npos) return open_span(InlineKind::Underline, pos + 3, close, close + 4);
        }
        break;
      default: break;
    }
    add_text(pos, 1);
    return pos + 1;
  }

  // The first position at or after `pos` whose byte may open something (or the end).
  std::size_t next_delimiter(std::size_t pos) const {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte that is none of the delimiters is passed over.
    while (text_.size() - pos >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + pos));
      __m128i found = _mm_setzero_si128();
      for (const char d : {'\\', '`', '*', '=', '+', '~', '<'}) {
        found = _mm_or_si128(found, _mm_cmpeq_epi8(v, _mm_set1_epi8(d)));
      }
      if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found))) {
        return pos + static_cast<std::size_t>(std::countr_zero(mask));
      }
      pos += 16;
    }
#endif
    while (pos < text_.size() && !is_delimiter(text_[pos])) ++pos;
    return pos;
  }

  static bool is_delimiter(char c) {
    switch (c) {
      case '\\':
      case '`':
      case '*':
      case '=':
      case '+':
      case '~':
      case '<': return true;
      default: return false;
    }
  }

  // A doubled delimiter: a span up to the next equal pair, or the first character as text.
  std::size_t pair(std::size_t pos, CloserSearch& search, InlineKind kind) {
    const char c = text_[pos];
    // Four characters take at least four bytes; a found closing pair implies them anyway.
    if (text_.size() - pos >= 4 && text_[pos + 1] == c) {
      const std::size_t close = search.find(pos + 2);
      if (close != npos) return open_span(kind, pos + 2, close, close + 2);
    }
    add_text(pos, 1);
    return pos + 1;
  }

  void add_text(std::size_t pos, std::size_t n) {
    if (n == 0) return;
    if constexpr (kCountOnly) {
      pending_text_ = true;
    } else {
      buffer_.append(text_, pos, n);
    }
  }

  std::size_t open_span(InlineKind kind, std::size_t begin, std::size_t end, std::size_t next) {
    flush_text();
    if constexpr (kCountOnly) {
      ++span_count_;
    } else {
      Inline& span = spans_.emplace_back();
      span.kind = kind;
      span.text.assign(text_, begin, end - begin);
    }
    return next;
  }

  void flush_text() {
    if constexpr (kCountOnly) {
      if (pending_text_) ++span_count_;
      pending_text_ = false;
    } else {
      if (buffer_.empty()) return;
      // A copy of the right size; the buffer keeps its room for the next run of text.
      Inline& span = spans_.emplace_back();
      span.text = buffer_;
      buffer_.clear();
    }
  }

  std::string_view text_;
  std::string buffer_;
  std::vector<Inline> spans_;
  bool pending_text_ = false;
  std::size_t span_count_ = 0;
  CloserSearch backtick_{text_, "`"};
  CloserSearch bold_{text_, "**"};
  CloserSearch highlight_{text_, "=="};
  CloserSearch underline_pair_{text_, "++"};
  CloserSearch mark_{text_, "~~"};
  CloserSearch underline_tag_{text_, "</u>"};
};

}  // namespace

namespace detail {

std::vector<Inline> parse_inline_well_formed(std::string_view text) {
  const std::size_t spans = InlineParser<true>(text).count();
  return InlineParser<false>(text).run(spans);
}

}  // namespace detail

std::vector<Inline> parse_inline(std::string_view text) {
  std::string storage;
  return detail::parse_inline_well_formed(text::well_formed_view(text, storage));
}

}  // namespace quorvel::markdown
