/*
 * Turns a byte stream into well-formed UTF-8, copying ASCII in runs and feeding other bytes singly
 * through a small state machine. The unfinished character and the range allowed for its next byte
 * survive between calls. Pieces must therefore arrive in order, with finish after the last.
 */
#include "outbound/utf8_decode.h"

#include <cstring>

namespace quorvel::outbound {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the leading run of bytes below 0x80.
std::size_t ascii_run(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // Some byte here is non-ASCII; the byte loop below finds which, whatever the endianness.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void Utf8StreamDecoder::put(unsigned char b, std::string& out) {
  for (;;) {
    if (needed_ == 0) {
      if (b < 0x80) {
        out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed_ = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // A narrowed second-byte range rejects overlong forms (E0 80) and surrogates (ED A0).
        if (b == 0xE0) lower_ = 0xA0;
        if (b == 0xED) upper_ = 0x9F;
        needed_ = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower_ = 0x90;
        if (b == 0xF4) upper_ = 0x8F;
        needed_ = 3;
      } else {
        out += kReplacement;
      }
      if (needed_ != 0) held_[held_size_++] = b;
      return;
    }
    if (b < lower_ || b > upper_) {
      // Clearing needed_ first makes the retry read b as a lead byte: E2 82 41 gives U+FFFD, then
      // "A".
      reset();
      out += kReplacement;
      continue;  // the byte starts afresh
    }
    lower_ = 0x80;
    upper_ = 0xBF;
    held_[held_size_++] = b;
    if (++seen_ == needed_) {
      out.append(reinterpret_cast<const char*>(held_), static_cast<std::size_t>(held_size_));
      reset();
    }
    return;
  }
}

void Utf8StreamDecoder::decode(std::string_view piece, std::string& out) {
  out.reserve(out.size() + piece.size());
  const char* p = piece.data();
  std::size_t n = piece.size();
  std::size_t i = 0;
  while (i < n) {
    if (needed_ == 0) {
      const std::size_t run = ascii_run(p + i, n - i);
      out.append(p + i, run);
      i += run;
      if (i >= n) break;
    }
    put(static_cast<unsigned char>(p[i]), out);
    ++i;
  }
}

void Utf8StreamDecoder::finish(std::string& out) {
  // Held bytes are always a valid prefix, so one U+FFFD covers them all.
  if (needed_ != 0) out += kReplacement;
  reset();
}

std::string utf8_with_replacement(std::string_view bytes) {
  std::string out;
  Utf8StreamDecoder decoder;
  decoder.decode(bytes, out);
  decoder.finish(out);
  return out;
}

}  // namespace quorvel::outbound
