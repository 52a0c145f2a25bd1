/*
 * Converts between raw bytes and padded Base64 text, working in groups of three bytes and four
 * symbols. Both directions share one alphabet, from which the reverse table is built at compile
 * time, so the two cannot drift apart. Decoding stops at the first fault and reports its offset,
 * handing back no partial output.
 */
#include "outbound/base64.h"

#include <array>

namespace quorvel::outbound {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decode_table() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  // The entries not set here stay -1, "=" among them, so padding is refused wherever the decoder
  // does not expect it.
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kDecode = decode_table();

Base64Decode failure(std::string text) { return Base64Decode{std::nullopt, std::move(text)}; }

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (bytes.size() - i == 1) {
    const unsigned v = b(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    const unsigned v = b(i) << 16 | b(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Base64Decode base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return failure("invalid Base64 length " + std::to_string(text.size()));
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      // Padding counts only in the last group, as its fourth symbol or as the third when the
      // fourth is "=" too. Each one still shifts v, so the bytes keep their places.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++padding;
        v <<= 6;
        continue;
      }
      if (padding > 0 || kDecode[c] < 0) {
        return failure("invalid Base64 symbol " + std::to_string(c) + " at offset " +
                       std::to_string(i + k));
      }
      v = v << 6 | static_cast<unsigned>(kDecode[c]);
    }
    // The bits below the last whole byte must be zero, so each byte string has one spelling.
    // "QQ==" gives 0x410000 and decodes to "A"; "QR==" gives 0x411000 and is refused at offset 1.
    if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) {
      return failure("invalid Base64 trailing bits at offset " + std::to_string(i + 3 - padding));
    }
    out += static_cast<char>(v >> 16);
    if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(v & 0xFF);
  }
  return Base64Decode{std::move(out), {}};
}

}  // namespace quorvel::outbound
