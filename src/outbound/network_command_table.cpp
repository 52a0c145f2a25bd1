// The network commands of the command table: each runs as a task.
#include <array>

#include "commands/dispatch.h"
#include "outbound/image_commands.h"
#include "outbound/relay_commands.h"
#include "outbound/service_commands.h"

namespace quorvel::commands {

namespace {

using commands::RunMode;

#define QUORVEL_NETWORK_COMMAND_ENTRY(name) \
  CommandEntry{#name, RunMode::Task, outbound::body_##name},
constexpr std::array kNetworkCommands = {QUORVEL_NETWORK_COMMANDS(QUORVEL_NETWORK_COMMAND_ENTRY)};
#undef QUORVEL_NETWORK_COMMAND_ENTRY
static_assert(kNetworkCommands.size() == kNetworkCommandNames.size());

}  // namespace

std::span<const CommandEntry> network_command_entries() { return kNetworkCommands; }

}  // namespace quorvel::commands
