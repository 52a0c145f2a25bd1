#include "outbound/resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvel::outbound {

namespace {

std::atomic<std::size_t> g_in_flight{0};

struct PendingLookup {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<ResolveResult> answer;
};

ResolveResult lookup_failure(std::string text) {
  ResolveResult result;
  result.error = std::move(text);
  return result;
}

}  // namespace

ResolveResult system_resolve(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  ResolveResult result;
  const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    result.error = rc == EAI_SYSTEM ? "system error during name look-up" : gai_strerror(rc);
    return result;
  }
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (std::optional<SocketAddress> address = from_sockaddr(entry->ai_addr)) {
      result.addresses.push_back(*address);
    }
  }
  freeaddrinfo(list);
  return result;
}

std::optional<ResolveResult> resolve_within(const HostResolver& resolve, const std::string& host,
                                            std::uint16_t port, std::chrono::milliseconds limit) {
  if (g_in_flight.fetch_add(1) >= kMaxLookupsInFlight) {
    g_in_flight.fetch_sub(1);
    return lookup_failure("too many host look-ups are still running");
  }
  auto pending = std::make_shared<PendingLookup>();
  try {
    std::thread([pending, resolve, host, port] {
      ResolveResult answer;
      try {
        answer = resolve ? resolve(host, port) : system_resolve(host, port);
      } catch (const std::exception&) {
        answer = lookup_failure("the host look-up failed");
      }
      {
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
      }
      pending->answered.notify_all();
      g_in_flight.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    g_in_flight.fetch_sub(1);
    return lookup_failure("no thread left for the host look-up");
  }
  std::unique_lock lock(pending->mutex);
  if (!pending->answered.wait_for(lock, std::max(limit, std::chrono::milliseconds(0)),
                                  [&] { return pending->answer.has_value(); })) {
    return std::nullopt;
  }
  return std::move(*pending->answer);
}

std::size_t lookups_in_flight() { return g_in_flight.load(); }

}  // namespace quorvel::outbound
