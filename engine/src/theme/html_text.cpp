#include <cstdint>
#include <cstring>

#include "theme/templates.h"

namespace quorvel::theme {

namespace {

std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether a byte of `word` may be one of " & < > (a quick test with rare false alarms).
bool may_need_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return (has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '&')) |
          has_zero(word ^ (kOnes * '<')) | has_zero(word ^ (kOnes * '>'))) != 0;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain_from = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Eight bytes at a time while none needs an entity.
    while (i + 8 <= text.size() && !may_need_escape(load8(text.data() + i))) i += 8;
    const std::size_t stop = i + 8 < text.size() ? i + 8 : text.size();
    for (; i < stop; ++i) {
      std::string_view entity;
      switch (text[i]) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: continue;
      }
      out.append(text, plain_from, i - plain_from);
      out.append(entity);
      plain_from = i + 1;
    }
  }
  out.append(text, plain_from, std::string_view::npos);
}

std::size_t escaped_size(std::string_view text) {
  std::size_t size = text.size();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i + 8 <= text.size() && !may_need_escape(load8(text.data() + i))) i += 8;
    const std::size_t stop = i + 8 < text.size() ? i + 8 : text.size();
    for (; i < stop; ++i) {
      switch (text[i]) {
        case '"': size += 5; break;
        case '&': size += 4; break;
        case '<':
        case '>': size += 3; break;
        default: break;
      }
    }
  }
  return size;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

void append_leaf_run(std::string& out, std::string_view text) {
  out.append("<span leaf=\"\">");
  append_escaped(out, text);
  out.append("</span>");
}

std::string leaf_run(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 21);
  append_leaf_run(out, text);
  return out;
}

void append_template(std::string& out, std::string_view tmpl,
                     std::initializer_list<std::string_view> args) {
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t open = tmpl.find('{', i);
    if (open == std::string_view::npos) {
      out.append(tmpl, i, std::string_view::npos);
      return;
    }
    out.append(tmpl, i, open - i);
    std::size_t j = open + 1;
    std::size_t index = 0;
    while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && j - open <= 4) {
      index = index * 10 + static_cast<std::size_t>(tmpl[j] - '0');
      ++j;
    }
    if (j > open + 1 && j < tmpl.size() && tmpl[j] == '}' && index < args.size()) {
      out.append(args.begin()[index]);
      i = j + 1;
    } else {
      out.push_back('{');
      i = open + 1;
    }
  }
}

}  // namespace quorvel::theme
