#include <array>
#include <string_view>
#include <unordered_map>

#include "gzh/renderer.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

constexpr std::size_t kMaxRun = 5;
constexpr std::size_t kTopCount = 3;

constexpr std::array<std::string_view, 17> kStopWords = {
    "我们", "可以", "一个", "这个", "那个", "因为", "所以", "但是", "如果",
    "这些", "那些", "已经", "就是", "这样", "那样", "什么", "怎么"};

bool is_stop_word(std::string_view run) {
  for (std::string_view w : kStopWords) {
    if (run == w) return true;
  }
  return false;
}

struct Candidate {
  std::string_view text;
  std::size_t count = 0;
  std::size_t first = 0;  // order of first appearance
};

// Keeps the first three candidates by count (highest first), then first appearance.
std::vector<std::string> top_keywords(const std::vector<Candidate>& candidates) {
  std::array<const Candidate*, kTopCount> top{};
  for (const Candidate& c : candidates) {
    for (std::size_t i = 0; i < kTopCount; ++i) {
      const Candidate* t = top[i];
      if (t == nullptr || c.count > t->count || (c.count == t->count && c.first < t->first)) {
        for (std::size_t j = kTopCount - 1; j > i; --j) top[j] = top[j - 1];
        top[i] = &c;
        break;
      }
    }
  }
  std::vector<std::string> out;
  for (const Candidate* t : top) {
    if (t != nullptr) out.emplace_back(t->text);
  }
  return out;
}

}  // namespace

// `paragraph_text` is the paragraph's span texts joined in order (well-formed UTF-8).
std::vector<std::string> auto_keywords(std::string_view paragraph_text) {
  std::vector<Candidate> candidates;
  std::unordered_map<std::string_view, std::size_t> index;
  std::size_t pos = 0;
  while (pos < paragraph_text.size()) {
    const std::size_t start = pos;
    if (!text::is_cjk_ideograph(text::next_code_point(paragraph_text, pos))) continue;
    std::size_t length = 1;
    while (length < kMaxRun && pos < paragraph_text.size()) {
      std::size_t next = pos;
      if (!text::is_cjk_ideograph(text::next_code_point(paragraph_text, next))) break;
      pos = next;
      ++length;
    }
    const std::string_view run = paragraph_text.substr(start, pos - start);
    if (length == 1 || (length == 2 && is_stop_word(run))) continue;
    auto [it, inserted] = index.try_emplace(run, candidates.size());
    if (inserted) candidates.push_back({run, 0, candidates.size()});
    ++candidates[it->second].count;
  }
  return top_keywords(candidates);
}

}  // namespace quorvel::gzh
