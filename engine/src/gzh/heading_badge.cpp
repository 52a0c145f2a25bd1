/*
 * Derives the number and English label of a heading by searching its space-free text for Chinese
 * words. The caller owns the counter and passes it in again for each level-2 heading, so the
 * numbers run on across one render. A closing heading gets `∞` and leaves the counter as it was,
 * while its label is still looked up.
 */
#include "gzh/heading_badge.h"

#include <array>
#include <utility>

#include "gzh/fullwidth_punct.h"

namespace quorvel::gzh {
namespace {

constexpr std::array<std::string_view, 5> kClosingWords = {"总结", "结语", "结论", "最后", "收尾"};

// Table order decides, not text order: `案例对比` gets VS because 对比 is listed before 案例.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kLabels = {{
    {"实测", "TEST"},
    {"教程", "TUTORIAL"},
    {"指南", "GUIDE"},
    {"入门", "START"},
    {"原理", "HOW"},
    {"对比", "VS"},
    {"案例", "CASE"},
    {"建议", "TIPS"},
    {"背景", "BACKGROUND"},
    {"步骤", "STEPS"},
    {"思考", "THOUGHTS"},
    {"总结", "SUMMARY"},
    {"结论", "CONCLUSION"},
    {"实践", "PRACTICE"},
    {"复盘", "REVIEW"},
}};

// 3 gives `03`, 12 gives `12`, 100 stays `100`.
std::string two_digit_number(std::uint64_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return s;
}

}  // namespace

HeadingBadge heading_badge(std::string_view heading_text, bool auto_number,
                           std::uint64_t& counter) {
  const std::string stripped = strip_spaces(heading_text);
  HeadingBadge badge;
  if (auto_number) {
    bool closing = false;
    for (std::string_view w : kClosingWords)
      closing = closing || stripped.find(w) != std::string::npos;
    if (closing) {
      badge.number = "∞";
    } else {
      ++counter;
      badge.number = two_digit_number(counter);
    }
  }
  badge.label = "SECTION";
  for (const auto& [word, label] : kLabels) {
    if (stripped.find(word) != std::string::npos) {
      badge.label = label;
      break;
    }
  }
  return badge;
}

}  // namespace quorvel::gzh
