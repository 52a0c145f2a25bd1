// The perfect-hash functions shared by the asset table generator and the lookup.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::config {

// Turns a text and a 64-bit key into three 32-bit hashes, then combines them with a bucket's two
// displacements into a slot number. A table fits only the exact constants, shifts and step order
// it was built with, so a change here requires regenerating it.
constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

struct AssetHashes {
  std::uint32_t bucket_hash;
  std::uint32_t f1;
  std::uint32_t f2;
};

constexpr AssetHashes asset_hashes(std::uint64_t key, std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ key;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  std::uint64_t a = mix64(h);
  std::uint64_t b = mix64(a ^ key);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a),
          static_cast<std::uint32_t>(b)};
}

constexpr std::uint64_t asset_slot(const AssetHashes& hashes, std::uint32_t d1, std::uint32_t d2,
                                   std::uint64_t slots) {
  // The sum is at most 2^64 - 1, so it cannot wrap; `slots` must not be zero.
  return (std::uint64_t{d2} + std::uint64_t{hashes.f1} * d1 + hashes.f2) % slots;
}

}  // namespace quorvel::config
