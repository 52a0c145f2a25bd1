// The network commands of the command table: each runs as a task.
#include <array>

#include "commands/dispatch.h"
#include "outbound/image_commands.h"
#include "outbound/relay_commands.h"
#include "outbound/service_commands.h"

namespace quorvel::commands {

namespace {

using commands::RunMode;

// Pairs each command name with the function that answers it. The array size is deduced from the
// list, so a new command needs only its own entry here and the header that declares its body.
constexpr std::array kNetworkCommands = {
    CommandEntry{"llm_stream", RunMode::Task, outbound::body_llm_stream},
    CommandEntry{"llm_call", RunMode::Task, outbound::body_llm_call},
    CommandEntry{"fetch_text", RunMode::Task, outbound::body_fetch_text},
    CommandEntry{"weread_call", RunMode::Task, outbound::body_weread_call},
    CommandEntry{"payment_create_order", RunMode::Task, outbound::body_payment_create_order},
    CommandEntry{"payment_get_order", RunMode::Task, outbound::body_payment_get_order},
    CommandEntry{"image_generate", RunMode::Task, outbound::body_image_generate},
    CommandEntry{"image_style_transfer", RunMode::Task, outbound::body_image_style_transfer},
};

}  // namespace

// Returns a view, not a copy; the array has static storage, so the span outlives the call.
std::span<const CommandEntry> network_command_entries() { return kNetworkCommands; }

}  // namespace quorvel::commands
