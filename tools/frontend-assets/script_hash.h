// Content-security-policy hashes of script text.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::assets {

// The text with every CR LF pair and every lone CR turned into LF.
std::string normalize_line_endings(std::string_view text);

// "'sha256-" + standard padded Base64 of SHA-256(normalized text) + "'" (53 characters).
std::string script_hash(std::string_view text);

}  // namespace quorvel::assets
