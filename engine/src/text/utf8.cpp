/*
 * Validates, repairs, decodes and encodes UTF-8, and searches it for CJK ideographs. Decoding and
 * repair both rest on one sequence reader, so they agree on where an ill-formed part ends and put
 * one U+FFFD in its place. Validation is separate and faster, and runs first, so that well-formed
 * text is not rebuilt. The functions keep no state between calls; a position passed by reference
 * carries the progress through a text.
 */
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/text.h"
#include "text/utf8_ssse3.h"

namespace quorvel::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// memcpy allows any alignment; the caller must have eight readable bytes at `p`.
std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Index of the first byte of `word` (in memory order) whose high bit is set in `mask`.
std::size_t first_marked_byte(std::uint64_t mask) {
  // The mask must not be zero. On a little-endian machine the first byte in memory is the lowest,
  // so a mark on the third byte is bit 23, and 23 / 8 gives index 2.
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

// The first position at or after `pos` that holds a non-ASCII byte, or s.size().
std::size_t skip_ascii(std::string_view s, std::size_t pos) {
  while (pos + 8 <= s.size()) {
    const std::uint64_t high = load8(s.data() + pos) & kHighBits;
    if (high != 0) return pos + first_marked_byte(high);
    pos += 8;
  }
  while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

bool in_range(char c, unsigned char lo, unsigned char hi) {
  const auto b = static_cast<unsigned char>(c);
  return b >= lo && b <= hi;
}

// CJK ideograph encoded at `pos` (a lead byte E3..E9 with two continuation bytes).
bool cjk_at(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  // The length test comes before the two continuation bytes are read, so a lead byte at the very
  // end of the text is not read past.
  if (b0 < 0xE3 || b0 > 0xE9 || s.size() - pos < 3) return false;
  const auto b1 = static_cast<unsigned char>(s[pos + 1]);
  if (b1 < 0x80 || b1 > 0xBF || !in_range(s[pos + 2], 0x80, 0xBF)) return false;
  if (b0 == 0xE3) return b1 >= 0x90;  // U+3400 starts at E3 90 80
  if (b0 == 0xE4) return b1 != 0xB7;  // U+4DC0..U+4DFF lie between the two ranges
  return true;
}

// Length of the well-formed sequence at `pos`, or 0 with `bad` set to the length of the
// maximal ill-formed subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  const std::size_t rest = s.size() - pos;
  auto cont = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  // An ill-formed part is at least one byte long, so callers that add `bad` to their position
  // always advance.
  bad = 1;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    cp = b0 & 0x0F;
    // The narrowed second-byte ranges exclude overlong forms (after E0 and F0), surrogates (after
    // ED) and values above U+10FFFF (after F4). Only the second byte needs this; the later ones
    // take the full 80..BF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= rest) return 0;
    const unsigned char c = cont(i);
    const unsigned char l = i == 1 ? lo : 0x80;
    const unsigned char h = i == 1 ? hi : 0xBF;
    if (c < l || c > h) return 0;
    cp = (cp << 6) | (c & 0x3F);
    // The bytes accepted so far form one part to replace: E4 B8 41 stops at 41 with `bad` at 2, so
    // E4 B8 becomes a single U+FFFD and 41 is read again as a letter.
    bad = i + 1;
  }
  return need;
}

}  // namespace

// `pos` must be below s.size(), because the lead byte is read without a check. It moves by one to
// four bytes.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
  std::size_t bad;
  char32_t cp;
  const std::size_t n = sequence_length(s, pos, bad, cp);
  if (n == 0) {
    pos += bad;
    return kReplacement;
  }
  pos += n;
  return cp;
}

namespace {

// Has to accept exactly what sequence_length accepts, or well_formed_view would pass on text that
// decoding still replaces parts of.
bool is_well_formed_utf8_scalar(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t pos = 0;
  while (pos < n) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      // The byte at `pos` is known to be ASCII, so the skip starts after it.
      pos = skip_ascii(s, pos + 1);
      continue;
    }
    if (b < 0xC2 || b > 0xF4) return false;
    if (b < 0xE0) {
      if (n - pos < 2 || !in_range(s[pos + 1], 0x80, 0xBF)) return false;
      pos += 2;
    } else if (b < 0xF0) {
      const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
      const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
      if (n - pos < 3 || !in_range(s[pos + 1], lo, hi) || !in_range(s[pos + 2], 0x80, 0xBF)) {
        return false;
      }
      pos += 3;
    } else {
      const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
      const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
      if (n - pos < 4 || !in_range(s[pos + 1], lo, hi) || !in_range(s[pos + 2], 0x80, 0xBF) ||
          !in_range(s[pos + 3], 0x80, 0xBF)) {
        return false;
      }
      pos += 4;
    }
  }
  return true;
}

}  // namespace

bool is_well_formed_utf8(std::string_view s) {
#if defined(QUORVEL_UTF8_SSSE3)
  // Sixteen bytes at a time; shorter texts are quicker one sequence at a time.
  if (s.size() >= 16 && cpu_runs_ssse3()) return is_well_formed_utf8_ssse3(s);
#endif
  return is_well_formed_utf8_scalar(s);
}

namespace {

std::string sanitize_ill_formed(std::string_view s) {
  std::string out;
  // Only a first guess: a single bad byte grows to the three bytes of U+FFFD, so the result can be
  // longer than the input.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Fast path over ASCII.
    std::size_t start = pos;
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
    out.append(s.substr(start, pos - start));
    if (pos >= s.size()) break;
    std::size_t bad;
    char32_t cp;
    const std::size_t n = sequence_length(s, pos, bad, cp);
    if (n == 0) {
      append_utf8(out, kReplacement);
      pos += bad;
    } else {
      out.append(s.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

}  // namespace

std::string sanitize_utf8(std::string_view s) {
  if (is_well_formed_utf8(s)) return std::string(s);
  return sanitize_ill_formed(s);
}

// The result points into `s` or into `storage`, so both must outlive it, and `storage` must not be
// changed while it is in use. `storage` is written only when a repair is needed.
std::string_view well_formed_view(std::string_view s, std::string& storage) {
  if (is_well_formed_utf8(s)) return s;
  storage = sanitize_ill_formed(s);
  return storage;
}

std::u32string decode(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so this never has to grow.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(next_code_point(s, pos));
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Surrogates have no UTF-8 form; replacing them here keeps the output well-formed for any
    // `cp`, together with the last branch for values above U+10FFFF.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    append_utf8(out, kReplacement);
  }
}

std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    // Counts the bytes that are not continuation bytes. This equals the number of code points only
    // for well-formed text: a lone 0x80 counts as nothing here but decodes to one U+FFFD.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Cuts on decoding steps, so no character is split. An ill-formed part counts as one character and
// keeps its bytes; `n` beyond the end gives the whole text.
std::string_view first_chars(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i) next_code_point(s, pos);
  return s.substr(0, pos);
}

// A lead byte E3..E9 always starts a decoding step (it is never a continuation byte), so the
// ideographs are found on bytes, without decoding, for any input.
bool contains_cjk(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Skip eight bytes at a time while none of them is 0xE0 or above.
    while (pos + 8 <= s.size()) {
      const std::uint64_t word = load8(s.data() + pos);
      // The shifts bring bits 6 and 5 of each byte up to its bit 7, so the mark stays only where
      // all three top bits are set: E4 (1110 0100) is marked, C3 (1100 0011) is not. Bits that
      // cross into the next byte land below bit 7 and are masked away.
      const std::uint64_t lead = word & (word << 1) & (word << 2) & kHighBits;
      if (lead != 0) {
        pos += first_marked_byte(lead);
        break;
      }
      pos += 8;
    }
    if (pos >= s.size()) break;
    if (cjk_at(s, pos)) return true;
    // A marked byte may still be no ideograph, such as an emoji's F0 lead, so the search goes on
    // one byte later.
    ++pos;
  }
  return false;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

}  // namespace quorvel::text
