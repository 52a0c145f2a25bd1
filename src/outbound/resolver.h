// Host-name look-up for the outbound guard. The resolver is injectable so that tests can make a
// name resolve to any address without touching the system's resolver.
#pragma once

#include <chrono>
#include <cstddef>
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

// At most this many look-ups that their callers stopped waiting for may still be running; a
// look-up beyond them is refused.
inline constexpr std::size_t kMaxLookupsInFlight = 16;

// Runs `resolve` (empty: the system resolver) on a helper thread of its own and waits at most
// `limit` for its answer; empty when the wait ran out. A look-up that is not waited for runs on
// to its end with its own copies of everything it uses, and its answer is dropped.
std::optional<ResolveResult> resolve_within(const HostResolver& resolve, const std::string& host,
                                            std::uint16_t port, std::chrono::milliseconds limit);

// The look-ups of resolve_within whose helper threads are still running.
std::size_t lookups_in_flight();

}  // namespace quorvel::outbound
