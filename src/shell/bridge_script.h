// The page bridge that the shell injects at document start into the top frame of app pages:
// window.__QUORVEL_BRIDGE__ = { invoke(cmd, args), listen(event, handler) }, the receiver of
// events and the alert routing to the message dialog.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::shell {

// The name of the script message handler that carries the bridge's messages.
inline constexpr const char* kBridgeHandlerName = "quorvel";

// The function the shell calls, with typed arguments `name` and `payload`, to deliver an event.
inline constexpr const char* kDeliverEventBody = "window.__QUORVEL_EVENT__(name, payload);";

// The bridge script; every message it sends carries `token`, which no other frame knows.
std::string bridge_script(std::string_view token);

// 32 hexadecimal digits from the system's random source.
std::string random_token();

}  // namespace quorvel::shell
