// Finds, at every position of a text, the longest keyword that starts there
// (ties: the keyword that comes first in the list). Keywords of fewer than two
// characters never match. Built once per keyword list; matching is linear in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
  std::vector<std::int32_t>
      best;  // keyword index of the longest keyword in the suffix chain, or -1
  std::vector<std::size_t> keyword_bytes;  // UTF-8 length of each keyword
};

KeywordMatcher build_keyword_matcher(const std::vector<std::string>& keywords);

// For each position i of `text`, the index into `matcher.keywords` of the winning keyword
// that starts at i, or -1.
std::vector<std::int32_t> longest_keyword_starts(const KeywordMatcher& matcher,
                                                 const std::u32string& text);

// A keyword chosen for emphasis: it starts at byte `pos` and takes `length` bytes.
struct KeywordStart {
  std::size_t pos = 0;
  std::size_t length = 0;
};

// The keywords of one paragraph or render, in one of two forms: a matcher for long lists, or
// a short list searched directly (usable keywords only: at least two characters, distinct,
// in list order, well-formed UTF-8).
struct KeywordSet {
  bool active = false;  // as KeywordMatcher::active
  const KeywordMatcher* matcher = nullptr;
  std::vector<std::string_view> short_list;  // used when `matcher` is null
};

KeywordSet keyword_set(const KeywordMatcher& matcher);

// The short form of well-formed `keywords` (the views must outlive the set), or nothing when
// the list is too long to be searched directly.
std::optional<KeywordSet> short_keyword_set(const std::vector<std::string_view>& keywords);

// The keywords emphasised in `text`, left to right: at each position the longest keyword that
// starts there is taken and the scan goes on after it. Replaces the contents of `out`.
// A short list requires well-formed `text`.
void emphasised_keywords(const KeywordSet& keywords, std::string_view text,
                         std::vector<KeywordStart>& out);

}  // namespace quorvel::theme
