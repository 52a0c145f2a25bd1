// The asset table compiled into the program, against the built web UI in dist/.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "shell/asset_server.h"
#include "shell/embedded_assets.h"
#include "shell/tests/test_files.h"

namespace quorvel::shell {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(body, file_contents(entry.path())) << path;
  }
  EXPECT_EQ(assets.files.size(), files);
  EXPECT_EQ(assets.script_hashes.size(), scripts);
  ASSERT_NE(config::find_asset(assets, "/index.html"), nullptr);
  EXPECT_TRUE(config::page_hashes(assets, "/index.html").empty());
}

// The page loads one start script; every other script is a chunk that a script imports when it
// is first needed (the other pages, the dialogs, the star field, the file-dialog and file-system
// scripts). Scripts and style sheets are "/assets/index-" + 8-character hash, and every script,
// the preview frame's scroll keeper included, has its hash in the page's policy.
TEST(EmbeddedAssets, TheStartScriptAndItsChunks) {
  config::FrontendAssets assets = config::embedded_frontend_assets();
  const std::regex hashed(R"(/assets/index-[A-Za-z0-9_-]{8}\.(js|css))");
  std::vector<std::string> scripts;
  for (const config::AssetFile& file : assets.files) {
    const std::string path(file.path);
    if (path == "/index.html" || path == "/flag-us.svg" || path == "/flag-cn.svg" ||
        path == "/quorvel.svg" || path == "/preview-scroll.js") {
      continue;
    }
    ASSERT_TRUE(std::regex_match(path, hashed)) << path;
    if (path.ends_with(".js")) scripts.push_back(path);
  }
  EXPECT_EQ(assets.script_hashes.size(), scripts.size() + 1);

  std::string page;
  ASSERT_TRUE(decompress_asset(*config::find_asset(assets, "/index.html"), page));
  std::vector<std::string> loaded_by_page;
  std::vector<std::string> chunks;
  for (const std::string& script : scripts) {
    (page.find(script) != std::string::npos ? loaded_by_page : chunks).push_back(script);
  }
  ASSERT_EQ(loaded_by_page.size(), 1u);
  std::string start;
  ASSERT_TRUE(decompress_asset(*config::find_asset(assets, loaded_by_page[0]), start));
  // The star field's three.js is fetched after the first frame, not with the start script.
  EXPECT_EQ(start.find("THREE.WebGLRenderer"), std::string::npos);

  std::vector<std::string> bodies{start};
  for (const std::string& chunk : chunks) {
    ASSERT_TRUE(decompress_asset(*config::find_asset(assets, chunk), bodies.emplace_back()));
  }
  std::size_t dialog = 0;
  std::size_t file_system = 0;
  std::size_t star_field = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::string& body = bodies[i + 1];
    // Some other script imports it.
    const std::string import = "\"./" + chunks[i].substr(std::string("/assets/").size()) + "\"";
    std::size_t importers = 0;
    for (std::size_t j = 0; j < bodies.size(); ++j) {
      importers += j != i + 1 && bodies[j].find(import) != std::string::npos;
    }
    EXPECT_GT(importers, 0u) << chunks[i];
    dialog += body.find("plugin:dialog|") != std::string::npos &&
              body.find("plugin:fs|") == std::string::npos;
    file_system += body.find("plugin:fs|") != std::string::npos &&
                   body.find("plugin:dialog|") == std::string::npos;
    star_field += body.find("THREE.WebGLRenderer") != std::string::npos;
  }
  EXPECT_EQ(dialog, 1u);
  EXPECT_EQ(file_system, 1u);
  EXPECT_EQ(star_field, 1u);

  config::AppContext context = config::build_app_context(config::embedded_frontend_assets());
  const std::string policy = serve_asset(context, "/index.html").content_security_policy;
  std::size_t hashes = 0;
  for (std::size_t at = policy.find("'sha256-"); at != std::string::npos;
       at = policy.find("'sha256-", at + 1)) {
    ++hashes;
  }
  EXPECT_EQ(hashes, scripts.size() + 1) << policy;
}

TEST(EmbeddedAssets, TheStartPageIsServedWithThePolicy) {
  config::AppContext context = config::build_app_context(config::embedded_frontend_assets());
  AssetResponse page = serve_asset(context, "/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.content_security_policy.find("script-src 'self' 'sha256-"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::shell
