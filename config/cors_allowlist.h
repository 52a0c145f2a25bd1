// The web view's CORS allowlist: the addresses the page requests itself (the local model server
// on loopback, the messages API, the token exchange, the model lists), whose services would
// refuse the app's own origin. The content-security policy still decides what the page may reach.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::config {

// "SCHEME://HOST/*" for an https address, or an http one to a loopback host; the port and path
// are dropped (the web view's patterns match any port). Nothing for any other address.
std::optional<std::string> cors_pattern(std::string_view address);

// Loopback over plain HTTP, then one pattern per fixed service address, without repeats.
std::vector<std::string> cors_allowlist();

}  // namespace quorvel::config
