/*
 * Reduces each fixed service address to a scheme and host pattern and collects the distinct ones
 * after the two loopback entries.
 */
#include "cors_allowlist.h"

#include <algorithm>

#include "service_addresses.h"

namespace quorvel::config {

namespace {

bool host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::optional<std::string> cors_pattern(std::string_view address) {
  std::string_view scheme;
  if (address.substr(0, 8) == "https://") {
    scheme = "https";
  } else if (address.substr(0, 7) == "http://") {
    scheme = "http";
  } else {
    return std::nullopt;
  }
  std::string_view rest = address.substr(scheme.size() + 3);
  std::string_view host = rest.substr(0, rest.find_first_of(":/?#"));
  if (host.empty() || !std::all_of(host.begin(), host.end(), host_character)) return std::nullopt;
  if (scheme == "http" && host != "127.0.0.1" && host != "localhost") return std::nullopt;
  return std::string(scheme) + "://" + std::string(host) + "/*";
}

std::vector<std::string> cors_allowlist() {
  std::vector<std::string> patterns = {"http://127.0.0.1/*", "http://localhost/*"};
  for (std::string_view address : kPageServiceAddresses) {
    std::optional<std::string> pattern = cors_pattern(address);
    // An address without a pattern is skipped silently, and a loopback service adds nothing to the
    // initial entries.
    if (pattern && std::find(patterns.begin(), patterns.end(), *pattern) == patterns.end()) {
      patterns.push_back(*pattern);
    }
  }
  return patterns;
}

}  // namespace quorvel::config
