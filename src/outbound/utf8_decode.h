// UTF-8 decoding with U+FFFD for every ill-formed sequence (the WHATWG decoder: one U+FFFD per
// maximal ill-formed subpart), whole or in pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::outbound {

// Decodes a stream given in pieces as one text. A character split between two pieces is held
// back (at most three bytes) and written whole with the later piece.
class Utf8StreamDecoder {
 public:
  // Appends the text decoded from `piece` to `out`.
  void decode(std::string_view piece, std::string& out);
  // Ends the stream: bytes still held back become one U+FFFD.
  void finish(std::string& out);
  // Drops bytes held back.
  void reset() {
    needed_ = seen_ = 0;
    held_size_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
  }
  std::size_t held_bytes() const { return held_size_; }

 private:
  void put(unsigned char b, std::string& out);
  int needed_ = 0;
  int seen_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
  unsigned char held_[4] = {};
  int held_size_ = 0;
};

// The whole text decoded at once.
std::string utf8_with_replacement(std::string_view bytes);

}  // namespace quorvel::outbound
