/*
 * Shortens a title to at most ten code points by deleting white space, punctuation, leading stock
 * words and fillers, then cutting the rest. White space and punctuation go first, so that they
 * cannot hide a prefix word or split a filler.
 */
#include <array>
#include <string>

#include "lumaro/planner.h"
#include "text/text.h"

namespace quorvel::lumaro {
namespace {

constexpr std::size_t kShortTitleChars = 10;

// Walked once, in this order.
constexpr std::array<std::u32string_view, 18> kPrefixWords = {
    U"如何", U"怎么", U"为什么", U"怎样",   U"盘点", U"推荐", U"详解", U"一文搞懂", U"深度",
    U"彻底", U"从零", U"手把手", U"保姆级", U"超全", U"最新", U"2024", U"2025",     U"2026",
};

// Deleted everywhere, in this order.
constexpr std::array<std::u32string_view, 7> kFillerWords = {
    U"的", U"了", U"啊", U"呢", U"吧", U"全攻略", U"指南",
};

constexpr std::u32string_view kPunctuation = U"!,.:;?！，：；？、。";

std::u32string remove_whitespace(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (!text::is_white_space(cp)) out.push_back(cp);
  }
  return out;
}

std::u32string remove_punctuation(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (kPunctuation.find(cp) == std::u32string_view::npos) out.push_back(cp);
  }
  return out;
}

std::u32string strip_prefix_words(std::u32string s) {
  // Each word gets one try, so removals chain only in list order: 如何推荐 loses both words, 推荐如何 only
  // 推荐.
  for (std::u32string_view word : kPrefixWords) {
    if (s.starts_with(word)) s.erase(0, word.size());
  }
  return s;
}

// Every non-overlapping occurrence, left to right, in one pass.
std::u32string delete_all(std::u32string_view s, std::u32string_view word) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  // `word` must not be empty: it would match at `pos` without advancing it, and the loop would not
  // end.
  while (true) {
    const std::size_t hit = s.find(word, pos);
    if (hit == std::u32string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    pos = hit + word.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace

std::string derive_short_title(std::string_view title) {
  std::u32string s = remove_whitespace(text::decode(text::sanitize_utf8(title)));
  s = remove_punctuation(s);
  s = strip_prefix_words(std::move(s));
  // Each pass sees the result of the one before: 全攻的略 becomes 全攻略 once 的 is gone, and is then
  // deleted too.
  for (std::u32string_view word : kFillerWords) s = delete_all(s, word);
  // Without the check, resize would pad a shorter title with null characters.
  if (s.size() > kShortTitleChars) s.resize(kShortTitleChars);
  return text::encode(s);
}

}  // namespace quorvel::lumaro
