/*
 * Serves paths from a fixture's assets and checks status, type, body and content policy, then
 * feeds decompress_asset damaged input. Each serving test builds a context of its own, so none
 * depends on what another left behind. The policy belongs to the HTML pages: the script and the
 * unknown paths must come back with an empty one.
 */
#include "shell/asset_server.h"

#include <gtest/gtest.h>

#include "config/content_policy.h"

namespace quorvel::config {
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::shell {
namespace {

config::AppContext fixture_context() {
  return config::build_app_context(config::fixture_frontend_assets());
}

TEST(AssetServer, PagesCarryThePolicyWithTheScriptHashes) {
  config::AppContext context = fixture_context();
  for (const char* path : {"/", "/index.html"}) {
    AssetResponse page = serve_asset(context, path);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("夸沃 fixture"), std::string::npos);
    std::string expected = config::policy_text(config::content_security_policy());
    // Hashes follow the base policy in the order of script_hashes, each after one space; the
    // comparison is exact, so another order fails too.
    for (std::string_view hash : context.assets->script_hashes) expected += " " + std::string(hash);
    EXPECT_EQ(page.content_security_policy, expected);
  }
  AssetResponse inline_page = serve_asset(context, "/inline.html");
  EXPECT_TRUE(inline_page.content_security_policy.ends_with(
      " 'sha256-boNiD6k1M1lalFeOVKnpd8s9V9Vyi4QF8Ppp8kW06os='"));
}

TEST(AssetServer, OtherFilesHaveTheirTypeAndNoPolicy) {
  config::AppContext context = fixture_context();
  AssetResponse script = serve_asset(context, "/assets/index-Fd0s1k2f.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.content_type, "text/javascript; charset=utf-8");
  // The \r\n line ends must survive packing and serving byte for byte.
  EXPECT_EQ(script.body, "export const windows = \"b\";\r\nexport const crlf = 1;\r\n");
  EXPECT_TRUE(script.content_security_policy.empty());
  EXPECT_EQ(serve_asset(context, "/random.bin").body.size(), 3000u);
}

TEST(AssetServer, UnknownPathsAre404) {
  config::AppContext context = fixture_context();
  // "/" serves a page, but a folder below it does not, ".." is not resolved to /index.html, and a
  // path needs its leading slash.
  for (const char* path : {"/nope.js", "/assets/", "/../index.html", "index.html"}) {
    AssetResponse missing = serve_asset(context, path);
    EXPECT_EQ(missing.status, 404) << path;
    EXPECT_TRUE(missing.content_security_policy.empty());
  }
}

TEST(AssetServer, CorruptStreamsAreRefused) {
  static const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37, 0x42};
  config::AssetFile file{"/x.js", "text/javascript", garbage, 10};
  std::string out;
  EXPECT_FALSE(decompress_asset(file, out));
  // A valid stream whose recorded size is wrong is refused too.
  const config::AssetFile* real =
      config::find_asset(config::fixture_frontend_assets(), "/quorvel.svg");
  // A copy, so the fixture's entry stays as it is. The bytes are the same and only the size is one
  // too large, so the refusal can come from the size check alone; the untouched entry then unpacks
  // into the same `out`.
  config::AssetFile wrong = *real;
  wrong.size = real->size + 1;
  EXPECT_FALSE(decompress_asset(wrong, out));
  EXPECT_TRUE(decompress_asset(*real, out));
}

}  // namespace
}  // namespace quorvel::shell
