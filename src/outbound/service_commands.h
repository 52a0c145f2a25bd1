// The WeChat Read gateway call and the tip-payment relay.
#pragma once

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"
#include "outbound/http_client.h"

namespace quorvel::outbound {

// The gateway's origin as built (QUORVEL_WEREAD_GATEWAY), unless the host set another.
std::string weread_gateway_endpoint(const OutboundSettings& settings);

commands::Answer body_weread_call(commands::CommandArgs& args,
                                  const commands::CommandContext& context);
commands::Answer body_payment_create_order(commands::CommandArgs& args,
                                           const commands::CommandContext& context);
commands::Answer body_payment_get_order(commands::CommandArgs& args,
                                        const commands::CommandContext& context);

// The message of a request that failed: the shared wording when nothing had come back, the
// client's own text when the reply's body could not be read.
std::string request_failure_message(const RequestFailure& failure);

}  // namespace quorvel::outbound
