// Fuzz target: the article validator on arbitrary bytes.
// Invariants: every message is well-formed UTF-8, errors are known messages in check
// order without repeats, at most two warnings, each in its fixed form and order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gzh/validator.h"

namespace {

// The order matters: the target below searches this list forwards only, and takes the last entry
// to be the message about missing leaf spans.
constexpr std::string_view kErrorsInOrder[] = {
    "<style> 标签会被过滤，样式必须内联",
    "<script> 标签会被过滤",
    "<div> 会被改写，请用 <section>",
    "外部 <link>（CSS/字体）会被过滤",
    "class 属性会被剥离，请用内联 style",
    "id 属性会被剥离",
    "position fixed 不被支持",
    "position absolute 不被支持",
    "position sticky 不被支持",
    "float 不被支持",
    "@media 媒体查询不被支持",
    "@keyframes 动画不被支持",
    "@import 不被支持",
    "display:grid 不被支持，请用 flex",
    "CSS 变量 var(--x) 不被支持，请写死值",
    "外部字体不被支持",
    "全文没有任何 <span leaf=\"\"> 包裹——粘贴到公众号后样式会大面积丢失",
};
constexpr std::size_t kErrorCount = sizeof(kErrorsInOrder) / sizeof(kErrorsInOrder[0]);

constexpr std::string_view kUnwrappedTail = " 处中文文本未被 <span leaf> 包裹，样式可能丢失。例：";
constexpr std::string_view kPunctuationTail =
    " 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例：";

void check(bool ok) {
  if (!ok) std::abort();
}

// Strict UTF-8: no overlongs, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes C0 and C1 fall outside the ranges, so two-byte overlongs are refused here and
    // need no check on the decoded value.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else
      return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Longer forms are judged by the decoded value: E0 80 80 has valid continuation bytes but
    // decodes to 0, below 0x800, and is refused.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

// "{count}{tail}{examples}" with a positive decimal count and at least one example.
bool has_warning_form(std::string_view w, std::string_view tail) {
  // The tail starts with the space after the number, so "3" followed by the tail and some example
  // text passes. A count of 0 or one with a leading zero fails, as does a message that ends with
  // the tail.
  std::size_t digits = 0;
  while (digits < w.size() && w[digits] >= '0' && w[digits] <= '9') ++digits;
  if (digits == 0 || w[0] == '0') return false;
  w.remove_prefix(digits);
  return w.starts_with(tail) && w.size() > tail.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const quorvel::gzh::ValidationReport report = quorvel::gzh::validate_gzh_html(html);

  std::size_t next_error = 0;
  bool no_leaf_error = false;
  for (const std::string& e : report.errors) {
    check(is_valid_utf8(e));
    while (next_error < kErrorCount && kErrorsInOrder[next_error] != e) ++next_error;
    check(next_error < kErrorCount);  // known message, in order, at most once
    // Overwriting the flag for each error is enough: the missing-leaf message is last in the list,
    // so no other error can pass the check after it.
    no_leaf_error = next_error == kErrorCount - 1;
    // Stepping past the match makes a repeated message run to the end of the list and fail.
    ++next_error;
  }
  if (no_leaf_error) check(report.leaf_count == 0);

  check(report.warnings.size() <= 2);
  for (std::size_t i = 0; i < report.warnings.size(); ++i) {
    const std::string& w = report.warnings[i];
    check(is_valid_utf8(w));
    const bool unwrapped = has_warning_form(w, kUnwrappedTail);
    const bool punctuation = has_warning_form(w, kPunctuationTail);
    check(unwrapped || punctuation);
    // Text can be reported as unwrapped only when the missing-leaf error is absent, and that
    // warning comes first. A lone warning may be of either form; with two, punctuation is second.
    if (unwrapped) check(i == 0 && !no_leaf_error);
    if (report.warnings.size() == 2) check(i == 0 ? unwrapped : punctuation);
  }

  // Each leaf span needs an opening bracket of its own, so their number bounds the leaf count
  // whatever the input holds.
  std::size_t opening_brackets = 0;
  for (char c : html) opening_brackets += c == '<';
  check(report.leaf_count <= opening_brackets);
  return 0;
}
