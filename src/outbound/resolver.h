// Host-name look-up for the outbound guard. The resolver is injectable so that tests can make a
// name resolve to any address without touching the system's resolver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "outbound/ip_address.h"

namespace quorvel::outbound {

struct ResolveResult {
  std::vector<SocketAddress> addresses;
  std::optional<std::string> error;  // the resolver's own text when the look-up failed
};

using HostResolver = std::function<ResolveResult(const std::string& host, std::uint16_t port)>;

// getaddrinfo over TCP, every family.
ResolveResult system_resolve(const std::string& host, std::uint16_t port);

}  // namespace quorvel::outbound
