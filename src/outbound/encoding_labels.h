// The encodings that a charset label names (the WHATWG Encoding Standard's table of labels) and
// how each one is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel::outbound {

enum class EncodingKind {
  Utf8,
  SingleByte,   // ASCII below 0x80, the rest from an ICU converter's table
  MultiByte,    // an ICU converter
  Replacement,  // a non-empty body decodes to one U+FFFD
  UserDefined,  // bytes 0x80 to 0xFF become U+F780 to U+F7FF
};

// A byte that decodes otherwise than through the ICU converter (U+FFFD: not at all).
struct ByteFix {
  unsigned char byte;
  char32_t code_point;
};

struct Encoding {
  std::string_view name;  // the standard's name
  EncodingKind kind;
  const char* converter;  // ICU converter name, for SingleByte and MultiByte
  std::span<const ByteFix> fixes;
};

// The encoding of a label (ASCII white space around it and ASCII case ignored), if any.
std::optional<Encoding> encoding_for_label(std::string_view label);

}  // namespace quorvel::outbound
