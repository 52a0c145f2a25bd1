// What the host sets for the network commands. The program uses the defaults; tests inject a
// resolver, a test CA and shorter time-outs. Nothing here is read from the environment.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "outbound/resolver.h"

namespace quorvel::outbound {

struct OutboundSettings {
  HostResolver resolver;  // empty: the system resolver
  // The proxy URL for a fixed service address, or empty for none; empty function: the
  // system's (GIO's proxy resolver). Guarded requests never ask.
  std::function<std::string(const std::string& url)> proxy_for;
  std::string ca_pem;       // empty: the system CA store
  double time_scale = 1.0;  // every fixed time-out is multiplied by this
  // The clock that the image commands measure their deadlines on; empty: the steady clock.
  // Tests drive one of their own, moved by the waits and look-ups they inject.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // The WeChat Read gateway's origin; empty: the one the program was built with. Only tests
  // set it (to a loopback server); no argument, record or file can.
  std::string weread_gateway;

  std::chrono::steady_clock::time_point now() const {
    return clock ? clock() : std::chrono::steady_clock::now();
  }

  std::chrono::milliseconds scaled(std::chrono::milliseconds timeout) const {
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        static_cast<double>(timeout.count()) * time_scale));
  }
};

// A test build's gateway: only a plain loopback origin with a port, http://127.0.0.1:PORT or
// http://[::1]:PORT, so that a test switch can never send the key to another host.
inline bool is_loopback_test_origin(std::string_view origin) {
  for (std::string_view host :
       {std::string_view("http://127.0.0.1:"), std::string_view("http://[::1]:")}) {
    if (origin.substr(0, host.size()) != host) continue;
    std::string_view port = origin.substr(host.size());
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  }
  return false;
}

}  // namespace quorvel::outbound
