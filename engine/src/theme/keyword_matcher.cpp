// Longest keyword starting at each position, in one pass.
//
// The keywords are reversed and put into an Aho-Corasick automaton, which then reads the text
// from its end. After reading text[i..n), the current state's dictionary-suffix chain holds
// exactly the keywords that start at i; its longest member is the state's own keyword when the
// state ends one (the chain only gets shorter), otherwise the best of its failure state. Two
// keywords of equal length in one chain are equal texts, so the first in the list is kept.
#include "theme/keyword_matcher.h"

#include <algorithm>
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
    for (const Edge& e : edges) grouped[fill_at[static_cast<std::size_t>(e.parent)]++] = {e.ch, e.child};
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

std::vector<std::int32_t> longest_keyword_starts(const KeywordMatcher& matcher,
                                                 const std::u32string& text) {
  std::vector<std::int32_t> starts(text.size(), -1);
  if (matcher.keywords.empty() || matcher.edge_begin.empty()) return starts;
  std::int32_t state = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    const char32_t ch = text[i];
    for (;;) {
      const std::int32_t target = child_of(matcher, state, ch);
      if (target >= 0) {
        state = target;
        break;
      }
      if (state == 0) break;
      state = matcher.fail[static_cast<std::size_t>(state)];
    }
    starts[i] = matcher.best[static_cast<std::size_t>(state)];
  }
  return starts;
}

}  // namespace quorvel::theme
