// FrontendAssets: the web UI's files as compiled into the program. Each file is stored
// Brotli-compressed in read-only data and found through a perfect hash built at build time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel::config {

struct AssetFile {
  std::string_view path;                     // request path, beginning with "/"
  std::string_view mime_type;                // the Content-Type the file is served with
  std::span<const std::uint8_t> compressed;  // Brotli stream
  std::size_t size = 0;                      // bytes after decompression
};

struct PageScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct FrontendAssets {
  // Perfect hash: key, one displacement pair per bucket, the files in slot order.
  std::uint64_t hash_key = 0;
  std::span<const std::array<std::uint32_t, 2>> displacements;
  std::span<const AssetFile> files;
  // "'sha256-…'" of every script file.
  std::span<const std::string_view> script_hashes;
  // Hashes of each page's inline scripts.
  std::span<const PageScriptHashes> page_script_hashes;
};

// The file with exactly this path, or null.
const AssetFile* find_asset(const FrontendAssets& assets, std::string_view path);

// The inline-script hashes of a page; empty when the page has no entry.
std::span<const std::string_view> page_hashes(const FrontendAssets& assets, std::string_view page);

}  // namespace quorvel::config
