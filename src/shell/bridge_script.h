// The page bridge that the shell injects at document start into the top frame of app pages:
// window.__QUORVEL_BRIDGE__ = { invoke(cmd, args), listen(event, handler), drawing }, the
// receiver of events and the alert routing to the message dialog.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::shell {

// The name of the script message handler that carries the bridge's messages.
inline constexpr const char* kBridgeHandlerName = "quorvel";

// The function the shell calls, with typed arguments `name` and `payload`, to deliver an event.
inline constexpr const char* kDeliverEventBody = "window.__QUORVEL_EVENT__(name, payload);";

// How the web view draws: on a GPU, or in software, where the page keeps its motion still.
enum class Drawing { Gpu, Software };

// The bridge script; every message it sends carries `token`, which no other frame knows.
// `drawing` becomes the bridge's "gpu" or "software".
std::string bridge_script(std::string_view token, Drawing drawing);

// 32 hexadecimal digits from the system's random source.
std::string random_token();

}  // namespace quorvel::shell
