// The bridge's decisions without a web view: whether a script message is the application
// page's own (its origin, and the token that only the top frame of app pages is given), and
// the envelope in which a command's answer goes back. web_view.cpp converts script values to
// and from these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/invocation.h"

namespace quorvel::shell {

// What a script message shows when it arrives.
struct BridgeMessage {
  std::optional<std::string_view> page_uri;  // the view's document; none before the first load
  bool is_object = false;                    // the message is an object
  std::string_view token;                    // its `token` when that is a string, else empty
};

inline constexpr std::string_view kBridgeRefusal =
    "bridge message refused: not from the application's page";

// True when the view shows an app page and the message is an object carrying `expected`.
// An empty `expected` accepts nothing.
bool accept_bridge_message(const BridgeMessage& message, std::string_view expected);

// The reply to the page. For a value answer, `json` is the value's own JSON text, which the
// web view parses where it lies and sets as `value` of {ok: true}; for an error answer it is
// the whole {"ok":false,"error":TEXT}.
struct BridgeReply {
  bool is_value = false;
  std::string json;
  bool operator==(const BridgeReply&) const = default;
};

BridgeReply bridge_reply(const commands::Answer& answer);

// What the page gets when a reply's JSON does not parse.
inline constexpr std::string_view kMalformedAnswerReply =
    R"({"ok":false,"error":"malformed command answer"})";

// The argument object's JSON text: the message's `args` as JSON, "{}" when it has none.
std::string_view bridge_arguments(const char* args_json);

}  // namespace quorvel::shell
