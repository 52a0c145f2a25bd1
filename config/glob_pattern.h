// Glob patterns over window labels: "*" any run, "?" one character, "[...]" a class ("[!...]"
// negated, "a-z" ranges). Compiling checks the pattern once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::config {

struct GlobPattern {
  std::string pattern;
};

// The compiled pattern, or nothing when it is malformed (an unclosed class, an empty class).
std::optional<GlobPattern> compile_glob(std::string_view pattern);

bool glob_matches(const GlobPattern& glob, std::string_view text);

}  // namespace quorvel::config
