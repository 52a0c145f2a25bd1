// The model relay commands (a plain and a streamed model call) and the page-text fetch.
#pragma once

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"

namespace quorvel::outbound {

inline constexpr std::string_view kInvalidEventId =
    "无效的事件 ID：只能包含 ASCII 字母、数字、-、/、: 和 _";
// Followed by the header's name: extra headers cannot set what frames the request or names its
// host.
inline constexpr std::string_view kClientOwnedHeader = "额外请求头不能设置 ";

// Task command bodies for the command table.
commands::Answer body_llm_stream(commands::CommandArgs& args,
                                 const commands::CommandContext& context);
commands::Answer body_llm_call(commands::CommandArgs& args,
                               const commands::CommandContext& context);
commands::Answer body_fetch_text(commands::CommandArgs& args,
                                 const commands::CommandContext& context);

}  // namespace quorvel::outbound
