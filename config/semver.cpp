/*
 * Parses a version by cutting the text from the right: first the build part, then the pre-release
 * part, then the three numbers. Each part is checked as it is cut off, and the first failure ends
 * the parse with nothing, so a caller never sees a half-filled version.
 */
#include "semver.h"

#include <charconv>

namespace quorvel::config {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// "0" and "10" pass; "", "01" and "1a" do not.
bool is_numeric(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  return part.size() == 1 || part[0] != '0';
}

std::optional<std::uint64_t> parse_number(std::string_view part) {
  if (!is_numeric(part)) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Digits that overflow 64 bits, such as 18446744073709551616, give an error here and no version.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers; numeric ones of the pre-release part have no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part =
        text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty()) return false;
    bool digits_only = true;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
      if (c < '0' || c > '9') digits_only = false;
    }
    // For a pre-release "01" is refused while "01a" passes, as it is not all digits. A build part
    // accepts both.
    if (numeric_rule && digits_only && !is_numeric(part)) return false;
    if (dot == std::string_view::npos) return true;
    // After a trailing dot start equals the text length; the next part is then empty, so "rc." is
    // refused.
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  // The build part must go first, since it may contain a dash: in "1.0.0+a-b" the dash belongs to
  // the build.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!valid_identifiers(build, false)) return std::nullopt;
    version.build = std::string(build);
    text = text.substr(0, plus);
  }
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    if (!valid_identifiers(pre, true)) return std::nullopt;
    version.pre_release = std::string(pre);
    text = text.substr(0, dash);
  }
  std::size_t first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto major = parse_number(text.substr(0, first));
  auto minor = parse_number(text.substr(first + 1, second - first - 1));
  auto patch = parse_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace quorvel::config
