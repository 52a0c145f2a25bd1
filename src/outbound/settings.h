// What the host sets for the network commands. The program uses the defaults; tests inject a
// resolver, a test CA and shorter time-outs. Nothing here is read from the environment.
#pragma once

#include <chrono>
#include <string>

#include "outbound/resolver.h"

namespace quorvel::outbound {

struct OutboundSettings {
  HostResolver resolver;    // empty: the system resolver
  std::string ca_pem;       // empty: the system CA store
  double time_scale = 1.0;  // every fixed time-out is multiplied by this
  // The WeChat Read gateway's origin; empty: the one the program was built with. Only tests
  // set it (to a loopback server); no argument, record or file can.
  std::string weread_gateway;

  std::chrono::milliseconds scaled(std::chrono::milliseconds timeout) const {
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        static_cast<double>(timeout.count()) * time_scale));
  }
};

}  // namespace quorvel::outbound
