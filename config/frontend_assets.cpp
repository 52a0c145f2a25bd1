/*
 * Finds a file by hashing its path to one bucket and then one slot, so a lookup compares a single
 * path.
 */
#include "frontend_assets.h"

#include "asset_hash.h"

namespace quorvel::config {

const AssetFile* find_asset(const FrontendAssets& assets, std::string_view path) {
  // Both sizes are used as divisors below.
  if (assets.files.empty() || assets.displacements.empty()) return nullptr;
  AssetHashes hashes = asset_hashes(assets.hash_key, path);
  const auto& pair = assets.displacements[hashes.bucket_hash % assets.displacements.size()];
  const AssetFile& file = assets.files[asset_slot(hashes, pair[0], pair[1], assets.files.size())];
  // An unknown path also lands on some slot; only this comparison rejects it.
  return file.path == path ? &file : nullptr;
}

std::span<const std::string_view> page_hashes(const FrontendAssets& assets, std::string_view page) {
  for (const PageScriptHashes& entry : assets.page_script_hashes) {
    if (entry.page == page) return entry.hashes;
  }
  return {};
}

}  // namespace quorvel::config
