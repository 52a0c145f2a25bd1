// Standard Base64 (RFC 4648 alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::outbound {

std::string base64_encode(std::string_view bytes);

struct Base64Decode {
  std::optional<std::string> bytes;
  std::string error;  // set when `bytes` is empty
};

// Strict: canonical padding, no white space, no URL-safe letters, no non-zero trailing bits.
Base64Decode base64_decode(std::string_view text);

}  // namespace quorvel::outbound
