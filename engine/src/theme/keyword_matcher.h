// Finds, at every position of a text, the longest keyword that starts there
// (ties: the keyword that comes first in the list). Keywords of fewer than two
// characters never match. Built once per keyword list; matching is linear in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::theme {

struct KeywordMatcher {
  // Empty when the keyword list was empty (plain leaf runs);
  // `active` stays true for a list whose keywords are all too short.
  bool active = false;
  std::vector<std::u32string> keywords;  // the usable keywords, distinct, list order kept
  // Aho-Corasick automaton over the reversed keywords (details in keyword_matcher.cpp).
  // Node 0 is the root; the children of node n are edge_chars / edge_targets
  // [edge_begin[n], edge_begin[n + 1]), sorted by character.
  std::vector<std::uint32_t> edge_begin;
  std::vector<char32_t> edge_chars;
  std::vector<std::int32_t> edge_targets;
  std::vector<std::int32_t> fail;
  std::vector<std::int32_t> best;  // keyword index of the longest keyword in the suffix chain, or -1
};

KeywordMatcher build_keyword_matcher(const std::vector<std::string>& keywords);

// For each position i of `text`, the index into `matcher.keywords` of the winning keyword
// that starts at i, or -1.
std::vector<std::int32_t> longest_keyword_starts(const KeywordMatcher& matcher,
                                                 const std::u32string& text);

}  // namespace quorvel::theme
