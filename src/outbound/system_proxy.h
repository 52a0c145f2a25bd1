// The system's proxy for an address, as GIO's proxy resolver reads the desktop's settings, in
// the form libcurl takes. Only for the fixed service addresses of the build: a guarded request
// never uses a proxy.
#pragma once

#include <string>

namespace quorvel::outbound {

// The proxy URL for `url` ("http://host:port", "socks5h://host:port", …), or empty for a direct
// connection (also when the resolver fails or names a kind libcurl does not speak).
std::string system_proxy_for(const std::string& url);

}  // namespace quorvel::outbound
