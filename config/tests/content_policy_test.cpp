/*
 * Compares the content policy and the page header made from it with exact text, so the order of
 * directives and sources counts as well as their presence.
 */
#include "content_policy.h"

#include <gtest/gtest.h>

namespace quorvel::config {
namespace {

// script-src stands last, which lets the next tests expect page hashes simply at the end of this
// text.
constexpr const char* kPolicy =
    "default-src 'self' customprotocol: asset:; "
    "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:* http://localhost:* https:; "
    "img-src 'self' asset: http://asset.localhost data: blob: https:; "
    "font-src 'self' data:; "
    "style-src 'self' 'unsafe-inline'; "
    "script-src 'self'";

TEST(ContentPolicy, SixDirectivesInOrder) {
  ContentPolicy policy = content_security_policy();
  ASSERT_EQ(policy.size(), 6u);
  EXPECT_EQ(policy_text(policy), kPolicy);
}

TEST(ContentPolicy, PageHeaderAppendsScriptHashesToScriptSrcOnly) {
  const std::vector<std::string> hashes = {"'sha256-AAAA'", "'sha256-BBBB'", "'sha256-CCCC'"};
  std::string header = policy_header_for_page(content_security_policy(), hashes);
  EXPECT_EQ(header, std::string(kPolicy) + " 'sha256-AAAA' 'sha256-BBBB' 'sha256-CCCC'");
  EXPECT_EQ(policy_header_for_page(content_security_policy(), {}), kPolicy);
  // The style directive keeps 'unsafe-inline' in force: no nonce or hash is added to it.
  EXPECT_NE(header.find("style-src 'self' 'unsafe-inline';"), std::string::npos);
}

// The new directive holds the hashes alone: 'self' is not carried over from default-src, which
// itself stays unchanged.
TEST(ContentPolicy, HashesAddAScriptDirectiveWhenThereIsNone) {
  ContentPolicy policy = {{"default-src", {"'self'"}}};
  EXPECT_EQ(policy_header_for_page(policy, {"'sha256-X'"}),
            "default-src 'self'; script-src 'sha256-X'");
}

}  // namespace
}  // namespace quorvel::config
