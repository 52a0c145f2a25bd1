/*
 * Checks a built perfect hash against the lookup side: the slots recorded by the builder must be
 * distinct, and the config functions, given the stored key and displacements, must arrive at the
 * same slots.
 */
#include "perfect_hash.h"

#include <gtest/gtest.h>

#include <set>

#include "asset_hash.h"

namespace quorvel::assets {
namespace {

std::vector<std::string> paths(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    // 7919 and 100003 share no factor, so the numbers stay distinct for i below 100003; i = 13
    // gives 102947 % 100003 = 2944.
    keys.push_back("/assets/index-" + std::to_string(i * 7919 % 100003) + ".js");
  }
  return keys;
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndLookupFindsIt) {
  for (std::size_t count : {1u, 2u, 8u, 9u, 64u, 300u}) {
    std::vector<std::string> keys = paths(count);
    std::optional<PerfectHash> hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash) << count;
    // A set drops repeats, so its size equals count only when no two keys share a slot.
    std::set<std::size_t> slots(hash->slot_of.begin(), hash->slot_of.end());
    EXPECT_EQ(slots.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      config::AssetHashes h = config::asset_hashes(hash->key, keys[i]);
      const auto& pair = hash->displacements[h.bucket_hash % hash->displacements.size()];
      EXPECT_EQ(config::asset_slot(h, pair[0], pair[1], count), hash->slot_of[i]) << keys[i];
    }
  }
}

TEST(PerfectHash, EmptyAndDuplicateKeys) {
  std::optional<PerfectHash> empty = build_perfect_hash({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->slot_of.empty());
  EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"}));
}

}  // namespace
}  // namespace quorvel::assets
