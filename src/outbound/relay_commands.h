// The model relay commands (a plain and a streamed model call) and the page-text fetch.
#pragma once

#include <cstddef>
#include <string_view>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"

namespace quorvel::outbound {

inline constexpr std::string_view kInvalidEventId =
    "无效的事件 ID：只能包含 ASCII 字母、数字、-、/、: 和 _";
// Followed by the header's name: extra headers cannot set what frames the request or names its
// host.
// A stream's reply body is cut past kMaxStreamTotal bytes, with this error event.
inline constexpr std::size_t kMaxStreamTotal = std::size_t{32} * 1024 * 1024;
inline constexpr std::string_view kStreamTooLong = "模型回复超过 32 MiB，已停止接收";
// The stream's transfer waits while more than this many bytes of its events are on their way.
inline constexpr std::size_t kMaxStreamBacklog = std::size_t{4} * 1024 * 1024;
inline constexpr std::string_view kClientOwnedHeader = "额外请求头不能设置 ";

// Task command bodies for the command table.
commands::Answer body_llm_stream(commands::CommandArgs& args,
                                 const commands::CommandContext& context);
commands::Answer body_llm_call(commands::CommandArgs& args,
                               const commands::CommandContext& context);
commands::Answer body_fetch_text(commands::CommandArgs& args,
                                 const commands::CommandContext& context);

}  // namespace quorvel::outbound
