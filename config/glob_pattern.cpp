/*
 * Validates a pattern once, then matches whole texts against it by backtracking to the latest star
 * instead of recursing. The matcher uses the end of a class without checking it, so it depends on
 * compile_glob having refused unclosed classes.
 */
#include "glob_pattern.h"

namespace quorvel::config {
namespace {

// End of the class that opens at `start` ("["), or npos when it is not closed or empty.
std::size_t class_end(std::string_view pattern, std::size_t start) {
  std::size_t i = start + 1;
  if (i < pattern.size() && pattern[i] == '!') ++i;
  std::size_t first = i;
  for (; i < pattern.size(); ++i) {
    // A "]" in first place is an ordinary member: "[]a]" holds "]" and "a", while "[]" counts as
    // unclosed.
    if (pattern[i] == ']' && i > first) return i;
  }
  return std::string_view::npos;
}

bool class_matches(std::string_view cls, char c) {
  bool negated = !cls.empty() && cls[0] == '!';
  if (negated) cls.remove_prefix(1);
  bool hit = false;
  for (std::size_t i = 0; i < cls.size(); ++i) {
    // A range needs a character on both sides, so the "-" in "[a-]" stands for itself.
    if (i + 2 < cls.size() && cls[i + 1] == '-') {
      if (c >= cls[i] && c <= cls[i + 2]) hit = true;
      i += 2;
    } else if (cls[i] == c) {
      hit = true;
    }
  }
  return hit != negated;
}

bool match_from(std::string_view p, std::string_view t) {
  std::size_t pi = 0;
  std::size_t ti = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_text = ti;
      continue;
    }
    if (pi < p.size()) {
      if (p[pi] == '?') {
        ++pi;
        ++ti;
        continue;
      }
      if (p[pi] == '[') {
        std::size_t end = class_end(p, pi);
        if (class_matches(p.substr(pi + 1, end - pi - 1), t[ti])) {
          pi = end + 1;
          ++ti;
          continue;
        }
      } else if (p[pi] == t[ti]) {
        ++pi;
        ++ti;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    // Lets the latest star swallow one more character and retries behind it. For "*ab" on "aab",
    // "b" fails against the second "a", so the star takes the first "a" and "ab" then matches.
    pi = star + 1;
    ti = ++star_text;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars match nothing, so "a*" accepts "a"; any other remainder means the text ended
  // too soon.
  return pi == p.size();
}

}  // namespace

std::optional<GlobPattern> compile_glob(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '[') {
      std::size_t end = class_end(pattern, i);
      if (end == std::string_view::npos) return std::nullopt;
      // Jumps past the class so that a "[" inside it is not taken for a new opening.
      i = end;
    }
  }
  return GlobPattern{std::string(pattern)};
}

bool glob_matches(const GlobPattern& glob, std::string_view text) {
  return match_from(glob.pattern, text);
}

}  // namespace quorvel::config
