#include "outbound/resolver.h"

#include <netdb.h>
#include <sys/socket.h>

namespace quorvel::outbound {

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

}  // namespace quorvel::outbound
