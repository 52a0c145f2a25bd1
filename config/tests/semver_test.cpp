/*
 * Parses version text into three numbers, a pre-release and a build part, and yields an empty
 * optional for malformed text. Only the first hyphen splits, so `10.20.30-alpha-2` keeps
 * `alpha-2`; numbers with leading zeros are refused.
 */
#include "semver.h"

#include <gtest/gtest.h>

namespace quorvel::config {
namespace {

TEST(SemVer, ParsesStrictForms) {
  EXPECT_EQ(parse_semver("0.1.1"), (SemVer{0, 1, 1, "", ""}));
  EXPECT_EQ(parse_semver("1.2.3-rc.1+build.5"), (SemVer{1, 2, 3, "rc.1", "build.5"}));
  EXPECT_EQ(parse_semver("10.20.30-alpha-2"), (SemVer{10, 20, 30, "alpha-2", ""}));
}

TEST(SemVer, RefusesMalformedText) {
  for (const char* text : {"", "0.1", "0.1.1.1", "01.1.1", "0.1.1-", "0.1.1-01", "0.1.1+",
                           "0.1.1-a..b", "a.b.c", "0.1.1 ", "-1.0.0", "0.1.1-ä"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

}  // namespace
}  // namespace quorvel::config
