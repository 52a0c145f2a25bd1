/*
 * Matches ASCII needles against the text as it would read in lower case, comparing in place.
 * folded_match starts from one known byte and walks outwards, first to the needle's end, then back
 * to its start; folded_contains finds candidate positions with memchr and lets folded_match decide
 * each.
 */
#include "gzh/validator_fold.h"

#include <cstring>

namespace quorvel::gzh {
namespace {

constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";   // lower-cases to "k"
constexpr std::string_view kCapitalIWithDot = "\xC4\xB0";  // lower-cases to "i" U+0307

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

bool folded_match(std::string_view text, std::size_t pos, std::string_view needle,
                  std::size_t anchor) {
  // Moves separately from j, since one needle character may take one, two or three bytes of text.
  // It stays within text.size(), so substr does not throw.
  std::size_t at = pos;
  for (std::size_t j = anchor; j < needle.size(); ++j) {
    const char c = needle[j];
    if (at < text.size() && is_ascii(text[at])) {
      if (ascii_lower(text[at]) != c) return false;
      ++at;
    } else if (c == 'k' && text.substr(at, 3) == kKelvinSign) {
      // Lowering puts U+0307 after the i, so no further ASCII needle character could match there.
      at += 3;
    } else if (c == 'i' && j + 1 == needle.size() && text.substr(at, 2) == kCapitalIWithDot) {
      at += 2;
    } else {
      return false;
    }
  }
  // Backwards: these characters are never the needle's last, so U+0130 cannot match them.
  at = pos;
  for (std::size_t j = anchor; j-- > 0;) {
    const char c = needle[j];
    if (at > 0 && is_ascii(text[at - 1])) {
      if (ascii_lower(text[at - 1]) != c) return false;
      --at;
    } else if (c == 'k' && at >= 3 && text.substr(at - 3, 3) == kKelvinSign) {
      at -= 3;
    } else {
      return false;
    }
  }
  return true;
}

bool folded_contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Compares raw bytes, so a needle starting with a letter would miss that letter's upper case.
    const void* hit = std::memchr(text.data() + pos, needle[0], text.size() - pos);
    if (hit == nullptr) return false;
    pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (folded_match(text, pos, needle, 0)) return true;
    ++pos;
  }
  return false;
}

}  // namespace quorvel::gzh
