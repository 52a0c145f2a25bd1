// Builds the perfect hash of the asset table: a key, one displacement pair per bucket and
// the slot of every input key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::assets {

struct PerfectHash {
  std::uint64_t key = 0;
  std::vector<std::array<std::uint32_t, 2>> displacements;
  std::vector<std::size_t> slot_of;  // slot_of[i]: the slot of keys[i]
};

// Nothing when the keys are not distinct.
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace quorvel::assets
