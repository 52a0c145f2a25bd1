// The vector form of classify_block_portable, written once over a vector type V of V::kWidth
// bytes (16 for SSSE3, 32 for AVX2) and compiled in the file of each instruction set.
//
// Each anchor is a pattern of up to three bytes; each of its bytes is looked up by its two
// nibbles in tables that give one bit per anchor, so that a byte's bit survives both lookups
// only when the byte fits the anchor at that offset. Eight anchors share a table; a position
// is an anchor's start when its bit survives at all three offsets.
//
// V provides load, table (from 32 bytes, 16 for each lane), lookup (a table by the low four
// bits of each byte), low_nibbles, high_nibbles, both, eq, zero, splat and bits (one per byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gzh/validator_blocks.h"

namespace quorvel::gzh::simd {

enum class AnchorKind { Needle, Marker, Punct };

// The bytes each offset accepts ("" for any byte); a letter stands for both its cases.
struct Anchor {
  std::array<std::string_view, 3> at;
  AnchorKind kind;
};

// The anchors of validator_blocks.cpp, and the half-width punctuation split by high nibble.
inline constexpr std::array<Anchor, 19> kAnchors = {{
    {{"<", "s", "t"}, AnchorKind::Needle},  // <style
    {{"<", "s", "c"}, AnchorKind::Needle},  // <script
    {{"<", "d", ""}, AnchorKind::Needle},   // <div
    {{"<", "l", ""}, AnchorKind::Needle},   // <link
    {{"s", "=", ""}, AnchorKind::Needle},   // class=
    {{"d", "=", ""}, AnchorKind::Needle},   // id=
    {{":", " ", ""}, AnchorKind::Needle},   // position: ...
    {{":", "g", ""}, AnchorKind::Needle},   // display:grid
    {{"a", "t", ":"}, AnchorKind::Needle},  // float:
    {{"@", "", ""}, AnchorKind::Needle},    // @media @keyframes @import
    {{"(", "-", ""}, AnchorKind::Needle},   // var(--
    {{"l", "(", ""}, AnchorKind::Needle},   // url(
    {{"o", "s", "p"}, AnchorKind::Marker},  // monospace
    {{"e", ":", "p"}, AnchorKind::Marker},  // white-space:pre
    {{"n", "s", "o"}, AnchorKind::Marker},  // consolas
    {{"r", "i", "e"}, AnchorKind::Marker},  // courier
    {{"e", "a", "f"}, AnchorKind::Marker},  // leaf
    {{"!\"',", "", ""}, AnchorKind::Punct}, {{";?", "", ""}, AnchorKind::Punct},
}};

inline constexpr std::size_t kGroups = (kAnchors.size() + 7) / 8;

// Nibble tables of one group at one offset: lo[n] and hi[n] hold the bits of the anchors that
// accept some byte with that low or high nibble. Each table is written twice, once for each
// 16-byte lane of a 32-byte vector.
struct NibbleTables {
  alignas(32) std::array<std::uint8_t, 32> lo{};
  alignas(32) std::array<std::uint8_t, 32> hi{};
};

constexpr bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

constexpr NibbleTables nibble_tables(std::size_t group, std::size_t offset) {
  NibbleTables t;
  for (std::size_t i = 8 * group; i < kAnchors.size() && i < 8 * group + 8; ++i) {
    const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
    const std::string_view accepts = kAnchors[i].at[offset];
    if (accepts.empty()) {
      for (std::size_t n = 0; n < 16; ++n) {
        t.lo[n] |= bit;
        t.hi[n] |= bit;
      }
      continue;
    }
    for (const char c : accepts) {
      const auto b = static_cast<unsigned char>(c);
      t.lo[b & 0x0F] |= bit;
      t.hi[b >> 4] |= bit;
      if (is_letter(c)) t.hi[(b ^ 0x20) >> 4] |= bit;  // the upper case
    }
  }
  for (std::size_t n = 0; n < 16; ++n) {
    t.lo[16 + n] = t.lo[n];
    t.hi[16 + n] = t.hi[n];
  }
  return t;
}

// Whether the tables accept exactly the anchors' bytes: a set of bytes is kept exactly by a
// pair of nibble tables only when it is every pairing of its low and high nibbles.
constexpr bool tables_are_exact() {
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (std::size_t offset = 0; offset < 3; ++offset) {
      const NibbleTables t = nibble_tables(g, offset);
      for (std::size_t i = 8 * g; i < kAnchors.size() && i < 8 * g + 8; ++i) {
        const std::string_view accepts = kAnchors[i].at[offset];
        if (accepts.empty()) continue;
        const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
        for (unsigned b = 0; b < 256; ++b) {
          bool wanted = false;
          for (const char c : accepts) {
            const auto a = static_cast<unsigned char>(c);
            wanted = wanted || b == a || (is_letter(c) && b == (a ^ 0x20u));
          }
          const bool kept = (t.lo[b & 0x0F] & t.hi[b >> 4] & bit) != 0;
          if (kept != wanted) return false;
        }
      }
    }
  }
  return true;
}
static_assert(tables_are_exact(), "an anchor's bytes do not pair their nibbles");

constexpr std::uint8_t group_bits(std::size_t group, AnchorKind kind) {
  std::uint8_t bits = 0;
  for (std::size_t i = 8 * group; i < kAnchors.size() && i < 8 * group + 8; ++i) {
    if (kAnchors[i].kind == kind) bits = static_cast<std::uint8_t>(bits | (1u << (i % 8)));
  }
  return bits;
}

struct GroupTables {
  std::array<NibbleTables, 3> at;
  std::uint8_t needle = 0;  // the bits of the group's anchors of each kind
  std::uint8_t marker = 0;
  std::uint8_t punct = 0;
};

constexpr std::array<GroupTables, kGroups> all_tables() {
  std::array<GroupTables, kGroups> out{};
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (std::size_t offset = 0; offset < 3; ++offset) out[g].at[offset] = nibble_tables(g, offset);
    out[g].needle = group_bits(g, AnchorKind::Needle);
    out[g].marker = group_bits(g, AnchorKind::Marker);
    out[g].punct = group_bits(g, AnchorKind::Punct);
  }
  return out;
}

inline constexpr std::array<GroupTables, kGroups> kTables = all_tables();

// Classifies blocks with the tables held in vectors, loaded once for a run of blocks.
template <class V>
class Classifier {
 public:
  using Vec = typename V::Vec;

  Classifier() {
    for (std::size_t g = 0; g < kGroups; ++g) {
      for (std::size_t k = 0; k < 3; ++k) {
        lo_[g][k] = V::table(kTables[g].at[k].lo.data());
        hi_[g][k] = V::table(kTables[g].at[k].hi.data());
      }
    }
  }

  BlockMasks block(const char* block) const {
    BlockMasks m;
    for (unsigned lane = 0; lane < kBlockSize / V::kWidth; ++lane) {
      const char* p = block + V::kWidth * lane;
      const Vec b[3] = {V::load(p), V::load(p + 1), V::load(p + 2)};
      Vec lo[3], hi[3];
      for (std::size_t k = 0; k < 3; ++k) {
        lo[k] = V::low_nibbles(b[k]);
        hi[k] = V::high_nibbles(b[k]);
      }
      // Bit k for byte k: where no anchor of a kind starts; turned over at the end.
      std::uint64_t no_needle = ~std::uint64_t{0};
      std::uint64_t no_marker = ~std::uint64_t{0};
      std::uint64_t no_punct = ~std::uint64_t{0};
      for (std::size_t g = 0; g < kGroups; ++g) {
        Vec hit = V::both(V::lookup(lo_[g][0], lo[0]), V::lookup(hi_[g][0], hi[0]));
        for (std::size_t k = 1; k < 3; ++k) {
          hit = V::both(hit, V::both(V::lookup(lo_[g][k], lo[k]), V::lookup(hi_[g][k], hi[k])));
        }
        const auto none_of = [&](std::uint8_t bits) -> std::uint64_t {
          if (bits == 0) return ~std::uint64_t{0};
          return V::bits(V::eq(V::both(hit, V::splat(static_cast<char>(bits))), V::zero()));
        };
        no_needle &= none_of(kTables[g].needle);
        no_marker &= none_of(kTables[g].marker);
        no_punct &= none_of(kTables[g].punct);
      }
      const unsigned shift = V::kWidth * lane;
      constexpr std::uint64_t kLaneBits = (std::uint64_t{1} << V::kWidth) - 1;
      m.lt |= V::bits(V::eq(b[0], V::splat('<'))) << shift;
      m.gt |= V::bits(V::eq(b[0], V::splat('>'))) << shift;
      m.needle |= (~no_needle & kLaneBits) << shift;
      m.marker |= (~no_marker & kLaneBits) << shift;
      m.punct |= (~no_punct & kLaneBits) << shift;
    }
    return m;
  }

 private:
  Vec lo_[kGroups][3];
  Vec hi_[kGroups][3];
};

template <class V>
void classify_blocks(const char* data, std::size_t count, BlockMasks* out) {
  const Classifier<V> classifier;
  for (std::size_t i = 0; i < count; ++i) out[i] = classifier.block(data + kBlockSize * i);
}

}  // namespace quorvel::gzh::simd
