// Reply statuses as the commands write them.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::outbound {

// A 2xx status: the reply carries what was asked for.
constexpr bool is_success(long status) { return status >= 200 && status <= 299; }

// The standard reason phrase of a status code, or empty.
std::string_view reason_phrase(long status);

// "404 Not Found", or "599 <unknown status code>".
std::string status_text(long status);

// "HTTP " + status_text + ": " + the first `max_chars` characters of `body` (valid UTF-8).
std::string status_message(long status, std::string_view body, std::size_t max_chars);

// The first `max_chars` Unicode scalar values of valid UTF-8 `text`.
std::string_view first_chars(std::string_view text, std::size_t max_chars);

}  // namespace quorvel::outbound
