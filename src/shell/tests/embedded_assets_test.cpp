// The asset table compiled into the program, against the built web UI in dist/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset_server.h"
#include "embedded_assets.h"

namespace quorvel::shell {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

TEST(EmbeddedAssets, EveryDistFileRoundTrips) {
  config::FrontendAssets assets = config::embedded_frontend_assets();
  std::size_t files = 0;
  std::size_t scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(QUORVEL_DIST_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    if (entry.path().extension() == ".js") ++scripts;
    std::string path = "/" + fs::relative(entry.path(), QUORVEL_DIST_DIR).generic_string();
    const config::AssetFile* file = config::find_asset(assets, path);
    ASSERT_NE(file, nullptr) << path;
    std::string body;
    ASSERT_TRUE(decompress_asset(*file, body)) << path;
    EXPECT_EQ(body, read(entry.path())) << path;
  }
  EXPECT_EQ(assets.files.size(), files);
  EXPECT_EQ(assets.script_hashes.size(), scripts);
  ASSERT_NE(config::find_asset(assets, "/index.html"), nullptr);
  EXPECT_TRUE(config::page_hashes(assets, "/index.html").empty());
}

TEST(EmbeddedAssets, TheStartPageIsServedWithThePolicy) {
  config::AppContext context = config::build_app_context(config::embedded_frontend_assets());
  AssetResponse page = serve_asset(context, "/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.content_security_policy.find("script-src 'self' 'sha256-"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::shell
