// Longest keyword starting at each position, in one pass.
//
// The keywords are reversed and put into an Aho-Corasick automaton, which then reads the text
// from its end. After reading text[i..n), the current state's dictionary-suffix chain holds
// exactly the keywords that start at i; its longest member is the state's own keyword when the
// state ends one (the chain only gets shorter), otherwise the best of its failure state. Two
// keywords of equal length in one chain are equal texts, so the first in the list is kept.
#include "theme/keyword_matcher.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "text/text.h"

namespace quorvel::theme {
namespace {

struct Edge {
  std::int32_t parent;
  char32_t ch;
  std::int32_t child;
};

std::uint64_t edge_key(std::int32_t node, char32_t ch) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node)) << 32) | ch;
}

std::int32_t child_of(const KeywordMatcher& m, std::int32_t node, char32_t ch) {
  const auto first = m.edge_chars.begin() + m.edge_begin[static_cast<std::size_t>(node)];
  const auto last = m.edge_chars.begin() + m.edge_begin[static_cast<std::size_t>(node) + 1];
  const auto it = std::lower_bound(first, last, ch);
  if (it == last || *it != ch) return -1;
  return m.edge_targets[static_cast<std::size_t>(it - m.edge_chars.begin())];
}

}  // namespace

KeywordMatcher build_keyword_matcher(const std::vector<std::string>& keywords) {
  KeywordMatcher m;
  m.active = !keywords.empty();

  // Trie of the reversed keywords.
  std::vector<std::int32_t> terminal{-1};
  std::vector<Edge> edges;
  std::unordered_map<std::uint64_t, std::int32_t> trie;
  for (const std::string& keyword : keywords) {
    std::u32string chars = text::decode(keyword);
    if (chars.size() < 2) continue;
    std::int32_t node = 0;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
      auto [slot, inserted] = trie.try_emplace(edge_key(node, *it), 0);
      if (inserted) {
        slot->second = static_cast<std::int32_t>(terminal.size());
        terminal.push_back(-1);
        edges.push_back({node, *it, slot->second});
      }
      node = slot->second;
    }
    if (terminal[static_cast<std::size_t>(node)] >= 0) continue;  // repeated keyword
    terminal[static_cast<std::size_t>(node)] = static_cast<std::int32_t>(m.keywords.size());
    m.keyword_bytes.push_back(text::encode(chars).size());
    m.keywords.push_back(std::move(chars));
  }
  trie = {};

  // Children grouped by parent (counting sort), each group sorted by character.
  const std::size_t node_count = terminal.size();
  m.edge_begin.assign(node_count + 1, 0);
  for (const Edge& e : edges) ++m.edge_begin[static_cast<std::size_t>(e.parent) + 1];
  for (std::size_t n = 0; n < node_count; ++n) m.edge_begin[n + 1] += m.edge_begin[n];
  std::vector<std::pair<char32_t, std::int32_t>> grouped(edges.size());
  {
    std::vector<std::uint32_t> fill_at(m.edge_begin.begin(), m.edge_begin.end() - 1);
    for (const Edge& e : edges)
      grouped[fill_at[static_cast<std::size_t>(e.parent)]++] = {e.ch, e.child};
  }
  edges = {};
  for (std::size_t n = 0; n < node_count; ++n) {
    std::sort(grouped.begin() + m.edge_begin[n], grouped.begin() + m.edge_begin[n + 1]);
  }
  m.edge_chars.reserve(grouped.size());
  m.edge_targets.reserve(grouped.size());
  for (const auto& [ch, child] : grouped) {
    m.edge_chars.push_back(ch);
    m.edge_targets.push_back(child);
  }

  // Failure links and best keyword per state, breadth first.
  m.fail.assign(node_count, 0);
  m.best.assign(node_count, -1);
  std::deque<std::int32_t> queue;
  for (std::uint32_t k = m.edge_begin[0]; k < m.edge_begin[1]; ++k) {
    const std::int32_t child = m.edge_targets[k];
    m.best[static_cast<std::size_t>(child)] = terminal[static_cast<std::size_t>(child)];
    queue.push_back(child);
  }
  while (!queue.empty()) {
    const std::int32_t node = queue.front();
    queue.pop_front();
    const auto n = static_cast<std::size_t>(node);
    for (std::uint32_t k = m.edge_begin[n]; k < m.edge_begin[n + 1]; ++k) {
      const char32_t ch = m.edge_chars[k];
      const std::int32_t child = m.edge_targets[k];
      std::int32_t f = m.fail[n];
      std::int32_t target = child_of(m, f, ch);
      while (target < 0 && f != 0) {
        f = m.fail[static_cast<std::size_t>(f)];
        target = child_of(m, f, ch);
      }
      const auto c = static_cast<std::size_t>(child);
      m.fail[c] = target >= 0 ? target : 0;
      m.best[c] = terminal[c] >= 0 ? terminal[c] : m.best[static_cast<std::size_t>(m.fail[c])];
      queue.push_back(child);
    }
  }
  return m;
}

namespace {

std::int32_t next_state(const KeywordMatcher& m, std::int32_t state, char32_t ch) {
  for (;;) {
    const std::int32_t target = child_of(m, state, ch);
    if (target >= 0) return target;
    if (state == 0) return 0;
    state = m.fail[static_cast<std::size_t>(state)];
  }
}

// Keeps, from all keyword starts in increasing position order, those the left-to-right scan
// takes: a start is taken unless it lies inside the keyword taken before it.
void keep_taken(std::vector<KeywordStart>& starts) {
  std::size_t kept = 0;
  std::size_t free_from = 0;
  for (const KeywordStart& s : starts) {
    if (s.pos < free_from) continue;
    starts[kept++] = s;
    free_from = s.pos + s.length;
  }
  starts.resize(kept);
}

// Matcher over well-formed text: the text is read backwards by code point, without decoding it
// into a copy; every keyword start is collected, then the taken ones are kept.
void matcher_starts_well_formed(const KeywordMatcher& m, std::string_view text,
                                std::vector<KeywordStart>& out) {
  std::int32_t state = 0;
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    char32_t ch = static_cast<unsigned char>(text[start]);
    if (ch >= 0x80) {
      while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      std::size_t pos = start;
      ch = text::next_code_point(text, pos);
    }
    state = next_state(m, state, ch);
    const std::int32_t keyword = m.best[static_cast<std::size_t>(state)];
    if (keyword >= 0) out.push_back({start, m.keyword_bytes[static_cast<std::size_t>(keyword)]});
    end = start;
  }
  std::reverse(out.begin(), out.end());
  keep_taken(out);
}

// Matcher over any text, read as code points with U+FFFD for ill-formed sequences.
void matcher_starts_any(const KeywordMatcher& m, std::string_view text,
                        std::vector<KeywordStart>& out) {
  std::u32string chars;
  std::vector<std::size_t> offsets;  // byte offset of each character, plus the end
  for (std::size_t pos = 0; pos < text.size();) {
    offsets.push_back(pos);
    chars.push_back(text::next_code_point(text, pos));
  }
  offsets.push_back(text.size());
  const std::vector<std::int32_t> starts = longest_keyword_starts(m, chars);
  std::size_t i = 0;
  while (i < chars.size()) {
    const std::int32_t keyword = starts[i];
    if (keyword < 0) {
      ++i;
      continue;
    }
    const std::size_t length = m.keywords[static_cast<std::size_t>(keyword)].size();
    out.push_back({offsets[i], offsets[i + length] - offsets[i]});
    i += length;
  }
}

constexpr std::size_t kShortListCount = 8;
constexpr std::size_t kShortListBytes = 256;

// Short list: at each byte the longest keyword whose bytes follow. A keyword never starts with
// a continuation byte, so only code point starts can match, and equal bytes at a code point
// start are equal characters.
void short_list_starts(const std::vector<std::string_view>& keywords, std::string_view text,
                       std::vector<KeywordStart>& out) {
  bool first_byte[256] = {};
  for (std::string_view k : keywords) first_byte[static_cast<unsigned char>(k[0])] = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!first_byte[static_cast<unsigned char>(text[pos])]) {
      ++pos;
      continue;
    }
    std::size_t best = 0;
    const std::size_t left = text.size() - pos;
    for (std::string_view k : keywords) {
      // The second byte first: most bytes that start a keyword's character start others too.
      if (k.size() <= best || k.size() > left || (k.size() > 1 && text[pos + 1] != k[1])) continue;
      if (std::memcmp(text.data() + pos, k.data(), k.size()) == 0) best = k.size();
    }
    if (best == 0) {
      ++pos;
      continue;
    }
    out.push_back({pos, best});
    pos += best;
  }
}

}  // namespace

std::vector<std::int32_t> longest_keyword_starts(const KeywordMatcher& matcher,
                                                 const std::u32string& text) {
  std::vector<std::int32_t> starts(text.size(), -1);
  if (matcher.keywords.empty() || matcher.edge_begin.empty()) return starts;
  std::int32_t state = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    state = next_state(matcher, state, text[i]);
    starts[i] = matcher.best[static_cast<std::size_t>(state)];
  }
  return starts;
}

KeywordSet keyword_set(const KeywordMatcher& matcher) {
  KeywordSet set;
  set.active = matcher.active;
  set.matcher = &matcher;
  return set;
}

std::optional<KeywordSet> short_keyword_set(const std::vector<std::string_view>& keywords) {
  KeywordSet set;
  set.active = !keywords.empty();
  std::size_t bytes = 0;
  for (std::string_view k : keywords) {
    if (text::char_count(k) < 2) continue;
    bool repeated = false;
    for (std::string_view kept : set.short_list) repeated = repeated || kept == k;
    if (repeated) continue;
    bytes += k.size();
    set.short_list.push_back(k);
    if (set.short_list.size() > kShortListCount || bytes > kShortListBytes) return std::nullopt;
  }
  return set;
}

void emphasised_keywords(const KeywordSet& keywords, std::string_view text,
                         std::vector<KeywordStart>& out) {
  out.clear();
  if (keywords.matcher == nullptr) {
    if (!keywords.short_list.empty()) short_list_starts(keywords.short_list, text, out);
    return;
  }
  const KeywordMatcher& m = *keywords.matcher;
  if (m.keywords.empty() || m.edge_begin.empty()) return;
  if (text::is_well_formed_utf8(text)) {
    matcher_starts_well_formed(m, text, out);
  } else {
    matcher_starts_any(m, text, out);
  }
}

}  // namespace quorvel::theme
