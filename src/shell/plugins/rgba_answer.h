// The answer of plugin:image|rgba: the image's bytes as a JSON list of numbers, written as
// text in one pass (off the main thread), and the largest image it is given for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quorvel::shell {

// 16 MiB of RGBA (2048 x 2048 pixels): up to 64 MiB of answer text.
inline constexpr std::size_t kMaxRgbaAnswerBytes = std::size_t{16} * 1024 * 1024;

// Why an image of `bytes` RGBA bytes is not answered, or empty when it is.
std::string rgba_answer_refusal(std::uint32_t width, std::uint32_t height, std::size_t bytes);

// "[0,17,255,…]".
std::string byte_list_json(std::span<const std::uint8_t> bytes);

}  // namespace quorvel::shell
