/*
 * Checks how a service address becomes an allow-list pattern and that the finished list starts
 * with the loopback hosts and names each page service once.
 */
#include "cors_allowlist.h"

#include <gtest/gtest.h>

#include "service_addresses.h"

namespace quorvel::config {
namespace {

// An empty pattern means that the address must be refused.
struct PatternCase {
  const char* address;
  std::optional<std::string> pattern;
};

// Port and path are dropped, so ":8443/x" leaves just the host. Plain http is accepted for the two
// loopback hosts but not for api.example.com. An empty host, capitals, a space or a "*" in the
// host are refused.
TEST(CorsAllowlist, PatternOfAnAddress) {
  const PatternCase cases[] = {
      {"https://api.example.com", "https://api.example.com/*"},
      {"https://api.example.com/v1/messages", "https://api.example.com/*"},
      {"https://api.example.com:8443/x", "https://api.example.com/*"},
      {"http://127.0.0.1:41234/copilot", "http://127.0.0.1/*"},
      {"http://localhost", "http://localhost/*"},
      {"http://api.example.com", std::nullopt},
      {"ftp://api.example.com", std::nullopt},
      {"https://", std::nullopt},
      {"https://Upper.example.com", std::nullopt},
      {"https://a b.example.com", std::nullopt},
      {"https://*.example.com", std::nullopt},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(cors_pattern(c.address), c.pattern) << c.address;
  }
}

TEST(CorsAllowlist, LoopbackThenEveryServiceOnce) {
  std::vector<std::string> patterns = cors_allowlist();
  ASSERT_GE(patterns.size(), 2u);
  EXPECT_EQ(patterns[0], "http://127.0.0.1/*");
  EXPECT_EQ(patterns[1], "http://localhost/*");
  for (std::string_view address : kPageServiceAddresses) {
    std::optional<std::string> pattern = cors_pattern(address);
    ASSERT_TRUE(pattern) << address;
    // Services on the same host yield the same pattern, so a count of 1 also checks that
    // duplicates are merged.
    EXPECT_EQ(std::count(patterns.begin(), patterns.end(), *pattern), 1) << address;
  }
  for (const std::string& pattern : patterns) {
    EXPECT_EQ(pattern.substr(pattern.size() - 2), "/*");
  }
}

}  // namespace
}  // namespace quorvel::config
