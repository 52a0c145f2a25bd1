/*
 * Confirms on the text what an anchor bit only suggests. check_needles_at and markers_at switch on
 * the lower-cased byte at a position, try just the needles or markers whose anchor begins with it,
 * and rely mainly on folded_match for the comparison. Needle hits gather in the caller's
 * NeedleHits, while marker kinds are returned. Both read html[pos] unchecked, so pos must lie
 * inside the text.
 */
#include "gzh/validator_needles.h"

#include <cstring>

#include "gzh/validator_fold.h"

namespace quorvel::gzh {
namespace {

constexpr std::array<std::string_view, 4> kFontExtensions = {".woff", ".ttf", ".otf", ".eot"};

// The anchor is the index in text of the character at the scanned position: "osp" starts at 3 in
// "monospace", so an anchor at byte 103 puts the word's start at byte 100.
struct Marker {
  std::string_view text;
  std::size_t anchor;
  unsigned kind;
};

constexpr Marker kMonospace{"monospace", 3, kCodeMarker};
constexpr Marker kPre{"white-space:pre", 10, kCodeMarker};
constexpr Marker kConsolas{"consolas", 2, kCodeMarker};
constexpr Marker kCourier{"courier", 3, kCodeMarker};
constexpr Marker kLeaf{"leaf", 1, kLeafMarker};

void check(std::string_view html, std::size_t pos, std::size_t needle, NeedleHits& hits) {
  // One hit per needle is enough, so later anchors of a needle already found skip the comparison.
  if (hits.has(needle)) return;
  const ForbiddenNeedle& n = kForbidden[needle];
  if (folded_match(html, pos, n.needle, n.anchor)) hits.found |= std::uint32_t{1} << needle;
}

unsigned marker(std::string_view html, std::size_t pos, const Marker& m) {
  return folded_match(html, pos, m.text, m.anchor) ? m.kind : 0;
}

// "leaf" in ASCII letters of either case: its four bytes, each with bit 5 set, spell "leaf"
// (only the two cases of each letter have that form). Every leaf span takes this path.
bool ascii_leaf_at(std::string_view html, std::size_t pos) {
  // The order matters: without the first test, the subtraction could wrap below zero.
  if (pos < kLeaf.anchor || html.size() - (pos - kLeaf.anchor) < 4) return false;
  std::uint32_t word;
  std::memcpy(&word, html.data() + pos - kLeaf.anchor, 4);
  // Both words are loaded in the machine's own byte order, so the comparison does not depend on
  // endianness.
  std::uint32_t leaf;
  std::memcpy(&leaf, kLeaf.text.data(), 4);
  return (word | 0x20202020u) == leaf;
}

}  // namespace

// The byte at an anchor tells which needles can have it.
void check_needles_at(std::string_view html, std::size_t pos, NeedleHits& hits) {
  // The numbers passed to check are indexes into kForbidden, so reordering that table means
  // changing these cases too.
  switch (ascii_lower(html[pos])) {
    case '<':
      for (std::size_t i = 0; i < 4; ++i) check(html, pos, i, hits);
      break;
    case 's': check(html, pos, 4, hits); break;
    case 'd': check(html, pos, 5, hits); break;
    case ':':
      for (std::size_t i : {6, 7, 8, 13}) check(html, pos, i, hits);
      break;
    case 'a': check(html, pos, 9, hits); break;
    case '@':
      for (std::size_t i = 10; i < 13; ++i) check(html, pos, i, hits);
      break;
    case '(': check(html, pos, 14, hits); break;
    case 'l':
      if (!hits.has(kUrlNeedle) && folded_match(html, pos, kUrl, kUrlAnchor)) {
        hits.found |= std::uint32_t{1} << kUrlNeedle;
      }
      break;
    default: break;
  }
}

bool contains_font_extension(std::string_view html) {
  // Looks through the whole text, not just inside url(), and stops at the first extension found.
  for (std::string_view ext : kFontExtensions) {
    if (folded_contains(html, ext)) return true;
  }
  return false;
}

unsigned markers_at(std::string_view html, std::size_t pos) {
  switch (ascii_lower(html[pos])) {
    case 'o': return marker(html, pos, kMonospace);
    case 'e':
      // "e:p" or "eaf"; the second byte tells which.
      if (pos + 1 < html.size() && html[pos + 1] == ':') return marker(html, pos, kPre);
      return ascii_leaf_at(html, pos) ? kLeafMarker : marker(html, pos, kLeaf);
    case 'n': return marker(html, pos, kConsolas);
    case 'r': return marker(html, pos, kCourier);
    default: return 0;
  }
}

}  // namespace quorvel::gzh
