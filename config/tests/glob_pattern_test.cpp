/*
 * Compiles shell-style patterns with compile_glob and matches whole texts against them with
 * glob_matches. Each row first has to compile, because the match call dereferences the optional.
 * The rows pin that matching is case-sensitive, covers the entire text, and lets `*` take nothing
 * at all.
 */
#include "glob_pattern.h"

#include <gtest/gtest.h>

namespace quorvel::config {
namespace {

TEST(GlobPattern, Matches) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"main", "main", true},  {"main", "mainx", false}, {"main", "Main", false},
      {"main", "", false},     {"*", "", true},          {"*", "anything", true},
      {"ma*", "main", true},   {"*in", "main", true},    {"m?in", "main", true},
      {"m?in", "min", false},  {"m*n*", "mxnyn", true},  {"[ab]x", "bx", true},
      {"[ab]x", "cx", false},  {"[!ab]x", "cx", true},   {"[a-c]1", "b1", true},
      {"[a-c]1", "d1", false}, {"*a*b", "xaxxb", true},  {"*a*b", "xbxa", false},
  };
  for (const Case& c : cases) {
    std::optional<GlobPattern> glob = compile_glob(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob_matches(*glob, c.text), c.match) << c.pattern << " / " << c.text;
  }
}

TEST(GlobPattern, MalformedPatternsDoNotCompile) {
  EXPECT_FALSE(compile_glob("[main"));
  EXPECT_FALSE(compile_glob("ma[]"));
  EXPECT_FALSE(compile_glob("[!]"));
  // A `]` right after `[` is a member, so this set holds just `]`.
  EXPECT_TRUE(compile_glob("[]]"));
}

}  // namespace
}  // namespace quorvel::config
