// The asset table generated from the fixture folder tools/frontend-assets/tests/fixture.
#include "frontend_assets.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "script_hash.h"

namespace quorvel::config {
// Stands outside the unnamed namespace, as inside it the name would be local to this source file
// and could not link to its definition.
FrontendAssets fixture_frontend_assets();
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as stored; the comparisons below depend on exact bytes.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

std::string decompress(const AssetFile& file) {
  std::string out(file.size, '\0');
  // Passed as the capacity of the buffer and changed by the decoder to the number of bytes
  // written. Data longer than file.size does not fit and fails the check.
  size_t size = out.size();
  EXPECT_EQ(BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &size,
                                    reinterpret_cast<uint8_t*>(out.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  out.resize(size);
  return out;
}

// Walks the folder and looks each file up in the table. The final count catches the opposite case,
// a table entry with no file behind it.
TEST(FrontendAssets, EveryFixtureFileRoundTrips) {
  FrontendAssets assets = fixture_frontend_assets();
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(QUORVEL_FIXTURE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    // The generic form uses forward slashes on each platform, matching the table's keys, for
    // example "/assets/index-Fx1a2b3c.js".
    std::string path = "/" + fs::relative(entry.path(), QUORVEL_FIXTURE_DIR).generic_string();
    const AssetFile* file = find_asset(assets, path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->path, path);
    EXPECT_EQ(decompress(*file), read(entry.path())) << path;
  }
  EXPECT_EQ(assets.files.size(), count);
  EXPECT_EQ(find_asset(assets, "/index.html")->mime_type, "text/html; charset=utf-8");
  EXPECT_EQ(find_asset(assets, "/assets/index-Fx1a2b3c.js")->mime_type,
            "text/javascript; charset=utf-8");
  EXPECT_EQ(find_asset(assets, "/quorvel.svg")->mime_type, "image/svg+xml");
  EXPECT_EQ(find_asset(assets, "/random.bin")->mime_type, "application/octet-stream");
}

// A lookup does not fold case, add a leading slash, drop a trailing one or turn "/" into the index
// page. Folders have no entry.
TEST(FrontendAssets, LookupIsExact) {
  FrontendAssets assets = fixture_frontend_assets();
  for (const char* path : {"", "/", "index.html", "/INDEX.html", "/index.html/", "/assets",
                           "/assets/", "//index.html", "/index.htm"}) {
    EXPECT_EQ(find_asset(assets, path), nullptr) << path;
  }
  EXPECT_EQ(find_asset(FrontendAssets{}, "/index.html"), nullptr);
}

TEST(FrontendAssets, ScriptHashesCoverLfCrlfAndCrScripts) {
  FrontendAssets assets = fixture_frontend_assets();
  // Sets make the comparison independent of the table's order.
  std::set<std::string> hashes(assets.script_hashes.begin(), assets.script_hashes.end());
  // The three fixture scripts: LF, CRLF and CR line ends; each hashed over its LF form.
  const std::set<std::string> expected = {
      assets::script_hash("export const unix = \"a\";\nexport const two = 2;\n"),
      assets::script_hash("export const windows = \"b\";\nexport const crlf = 1;\n"),
      assets::script_hash("export const mac = \"c\";\nexport const cr = 3;\n"),
  };
  EXPECT_EQ(hashes, expected);
  // A set would hide duplicates, so the size of the list itself is checked too.
  EXPECT_EQ(assets.script_hashes.size(), 3u);
  for (std::string_view hash : assets.script_hashes) {
    // The opening quote and "sha256-" take 8 characters, the 32 hash bytes take 44 in Base64
    // including one "=", and the closing quote takes 1.
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='"));
  }
  // The CRLF file is not hashed as stored.
  const AssetFile* crlf = find_asset(assets, "/assets/index-Fd0s1k2f.js");
  // Hashing the CRLF text gives a listed hash because script_hash works on the LF form; the next
  // line confirms that the stored file still has its carriage returns.
  EXPECT_EQ(hashes.count(assets::script_hash(decompress(*crlf))), 1u);
  EXPECT_NE(decompress(*crlf).find('\r'), std::string::npos);
}

// A page without inline scripts and an unknown page both give an empty list, so the result does
// not tell them apart.
TEST(FrontendAssets, PageHashesHoldInlineScriptsOnly) {
  FrontendAssets assets = fixture_frontend_assets();
  ASSERT_EQ(assets.page_script_hashes.size(), 2u);
  EXPECT_TRUE(page_hashes(assets, "/index.html").empty());
  std::span<const std::string_view> inline_hashes = page_hashes(assets, "/inline.html");
  ASSERT_EQ(inline_hashes.size(), 1u);
  EXPECT_EQ(inline_hashes[0], "'sha256-boNiD6k1M1lalFeOVKnpd8s9V9Vyi4QF8Ppp8kW06os='");
  EXPECT_TRUE(page_hashes(assets, "/missing.html").empty());
}

}  // namespace
}  // namespace quorvel::config
