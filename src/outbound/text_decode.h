// Reply bodies read as text: the charset named by the Content-Type when it names a known
// encoding (WHATWG labels), else UTF-8; a byte-order mark decides over the label; bytes that
// do not decode become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::outbound {

// The charset parameter of a Content-Type value, or empty.
std::string charset_of(std::string_view content_type);

// UTF-8 text of `body`.
std::string decode_body_text(std::string_view body, std::string_view content_type);

}  // namespace quorvel::outbound
