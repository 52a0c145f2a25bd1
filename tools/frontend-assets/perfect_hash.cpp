/*
 * Places n distinct strings into exactly n slots without collisions. One hash groups the strings
 * into buckets, then each bucket searches for a displacement pair that sends its members to free
 * slots. If a bucket finds none, the whole attempt is dropped and restarted under another hash
 * key.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <set>

#include "asset_hash.h"

namespace quorvel::assets {
namespace {

// Average bucket load; the count rounds up, so 9 keys give (9 + 3) / 4 = 3 buckets.
constexpr std::size_t kKeysPerBucket = 4;

std::optional<PerfectHash> try_key(const std::vector<std::string>& keys, std::uint64_t key) {
  const std::size_t n = keys.size();
  const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;
  std::vector<config::AssetHashes> hashes;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(config::asset_hashes(key, keys[i]));
    buckets[hashes.back().bucket_hash % bucket_count].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  for (std::size_t b = 0; b < bucket_count; ++b) order[b] = b;
  // Fullest buckets go first, while many slots are still free; ties keep bucket order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHash result{key, std::vector<std::array<std::uint32_t, 2>>(bucket_count, {0, 0}),
                     std::vector<std::size_t>(n, 0)};
  std::vector<bool> taken(n, false);
  for (std::size_t b : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::set<std::size_t> slots;
        bool fits = true;
        for (std::size_t i : buckets[b]) {
          std::size_t slot = config::asset_slot(hashes[i], d1, d2, n);
          // The set catches two members of this bucket sharing a slot. Nothing is marked taken
          // until all fit, so a failed pair needs no undoing.
          if (taken[slot] || !slots.insert(slot).second) {
            fits = false;
            break;
          }
        }
        if (!fits) continue;
        for (std::size_t i : buckets[b]) {
          result.slot_of[i] = config::asset_slot(hashes[i], d1, d2, n);
          taken[result.slot_of[i]] = true;
        }
        result.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  // Equal strings would collide under every hash key, wasting all 1000 attempts.
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) return std::nullopt;
  if (keys.empty()) return PerfectHash{};
  std::uint64_t key = 0x51a7e0c3d2b19f47ULL;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (auto found = try_key(keys, key)) return found;
    key = config::mix64(key + 0x9e3779b97f4a7c15ULL);
  }
  return std::nullopt;
}

}  // namespace quorvel::assets
