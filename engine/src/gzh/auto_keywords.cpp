#include "gzh/auto_keywords.h"

#include <array>
#include <cstdint>
#include <string_view>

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

using Candidate = AutoKeywordScratch::Candidate;

std::uint64_t hash_of(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

void place(AutoKeywordScratch& s, std::size_t candidate) {
  const std::size_t mask = s.slots.size() - 1;
  std::size_t i = hash_of(s.candidates[candidate].text) & mask;
  while (s.slots[i] != 0) i = (i + 1) & mask;
  s.slots[i] = static_cast<std::uint32_t>(candidate + 1);
  s.used_slots.push_back(i);
}

void grow(AutoKeywordScratch& s) {
  s.slots.assign(s.slots.empty() ? 64 : s.slots.size() * 2, 0);
  s.used_slots.clear();
  for (std::size_t c = 0; c < s.candidates.size(); ++c) place(s, c);
}

void count_run(AutoKeywordScratch& s, std::string_view run) {
  if ((s.candidates.size() + 1) * 2 > s.slots.size()) grow(s);
  const std::size_t mask = s.slots.size() - 1;
  std::size_t i = hash_of(run) & mask;
  while (s.slots[i] != 0) {
    Candidate& c = s.candidates[s.slots[i] - 1];
    if (c.text == run) {
      ++c.count;
      return;
    }
    i = (i + 1) & mask;
  }
  s.slots[i] = static_cast<std::uint32_t>(s.candidates.size() + 1);
  s.used_slots.push_back(i);
  s.candidates.push_back({run, 1});
}

void clear(AutoKeywordScratch& s) {
  for (const std::size_t i : s.used_slots) s.slots[i] = 0;
  s.used_slots.clear();
  s.candidates.clear();
  s.keywords.clear();
}

// Reads the character at `pos` of well-formed text and tells whether it is a CJK ideograph
// (U+3400..U+4DBF: E3 90..E4 B6, U+4E00..U+9FFF: E4 B8..E9).
inline bool cjk_at(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0xE0) {
    pos += b0 < 0x80 ? 1 : 2;
    return false;
  }
  if (b0 >= 0xF0) {
    pos += 4;
    return false;
  }
  const auto b1 = static_cast<unsigned char>(text[pos + 1]);
  pos += 3;
  if (b0 == 0xE3) return b1 >= 0x90;
  if (b0 == 0xE4) return b1 != 0xB7;
  return b0 >= 0xE5 && b0 <= 0xE9;
}

// Keeps the first three candidates by count (highest first), then first appearance.
void top_keywords(AutoKeywordScratch& s) {
  std::array<const Candidate*, kTopCount> top{};
  for (std::size_t n = 0; n < s.candidates.size(); ++n) {
    const Candidate& c = s.candidates[n];
    for (std::size_t i = 0; i < kTopCount; ++i) {
      const Candidate* t = top[i];
      // Candidates come in order of first appearance, so an equal count never displaces.
      if (t == nullptr || c.count > t->count) {
        for (std::size_t j = kTopCount - 1; j > i; --j) top[j] = top[j - 1];
        top[i] = &c;
        break;
      }
    }
  }
  for (const Candidate* t : top) {
    if (t != nullptr) s.keywords.push_back(t->text);
  }
}

}  // namespace

// `paragraph_text` is the paragraph's span texts joined in order (well-formed UTF-8).
const std::vector<std::string_view>& auto_keywords_of(std::string_view paragraph_text,
                                                      AutoKeywordScratch& scratch) {
  clear(scratch);
  std::size_t pos = 0;
  while (pos < paragraph_text.size()) {
    const std::size_t start = pos;
    if (!cjk_at(paragraph_text, pos)) continue;
    std::size_t length = 1;
    while (length < kMaxRun && pos < paragraph_text.size()) {
      std::size_t next = pos;
      if (!cjk_at(paragraph_text, next)) break;
      pos = next;
      ++length;
    }
    const std::string_view run = paragraph_text.substr(start, pos - start);
    if (length == 1 || (length == 2 && is_stop_word(run))) continue;
    count_run(scratch, run);
  }
  top_keywords(scratch);
  return scratch.keywords;
}

// Ill-formed sequences are read as U+FFFD, which ends a run like any other character that is
// not an ideograph, so the sanitized text has the same runs.
std::vector<std::string> auto_keywords(std::string_view paragraph_text) {
  std::string storage;
  AutoKeywordScratch scratch;
  const std::vector<std::string_view>& found =
      auto_keywords_of(text::well_formed_view(paragraph_text, storage), scratch);
  return {found.begin(), found.end()};
}

}  // namespace quorvel::gzh
