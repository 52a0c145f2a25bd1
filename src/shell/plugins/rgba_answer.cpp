/*
 * Decides by the byte count alone whether an image is answered, and writes bytes as JSON digits by
 * hand.
 */
#include "shell/plugins/rgba_answer.h"

namespace quorvel::shell {

std::string rgba_answer_refusal(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  if (bytes <= kMaxRgbaAnswerBytes) return {};
  return "the RGBA data of a " + std::to_string(width) + " x " + std::to_string(height) +
         " image has " + std::to_string(bytes) +
         " bytes; plugin:image|rgba answers at most 16 MiB (2048 x 2048 pixels)";
}

std::string byte_list_json(std::span<const std::uint8_t> bytes) {
  std::string out;
  // A byte takes at most three digits and a comma, so the text never has to grow.
  out.reserve(bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    const unsigned value = bytes[i];
    if (value >= 100) out += static_cast<char>('0' + value / 100);
    // The test is on the whole value, so 205 keeps its middle 0.
    if (value >= 10) out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
  }
  out += ']';
  return out;
}

}  // namespace quorvel::shell
