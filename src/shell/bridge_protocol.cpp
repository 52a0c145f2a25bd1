// The bridge's accept decision and reply envelope (bridge_protocol.h).
#include "shell/bridge_protocol.h"

#include "commands/json_write.h"
#include "shell/navigation_policy.h"

namespace quorvel::shell {

// The test for an empty `expected` is needed: a message without a string token has an empty one,
// which would otherwise compare equal.
bool accept_bridge_message(const BridgeMessage& message, std::string_view expected) {
  return !expected.empty() && message.page_uri.has_value() && is_app_url(*message.page_uri) &&
         message.is_object && message.token == expected;
}

BridgeReply bridge_reply(const commands::Answer& answer) {
  if (answer.ok) return BridgeReply{true, answer.text};
  // The error is free text, so it is made a JSON string first; a value is already JSON.
  return BridgeReply{false, "{\"ok\":false,\"error\":" + commands::json_string(answer.text) + "}"};
}

// A string_view must not be built from a null pointer.
std::string_view bridge_arguments(const char* args_json) {
  return args_json != nullptr ? std::string_view(args_json) : std::string_view("{}");
}

}  // namespace quorvel::shell
