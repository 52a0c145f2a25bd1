// Semantic versions (major.minor.patch with optional pre-release and build parts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty: none
  std::string build;        // empty: none
  bool operator==(const SemVer&) const = default;
};

// Strict parse: numbers without leading zeros, dot-separated identifiers of [0-9A-Za-z-].
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace quorvel::config
