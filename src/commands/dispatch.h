// The command table and the handler through which the host delivers every invocation.
#pragma once

#include <span>
#include <string_view>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"

namespace quorvel::commands {

enum class RunMode {
  Inline,  // decoded and run on the calling thread before the handler returns
  Task,    // decoded and run on a worker; the answer is handed back to the calling thread
  // Uses the credential store: decoded and run one after another on the host's store lane
  // (CommandContext::spawn_store_task), each answer handed back in turn; inline when the host
  // has no such lane. The answers are the same either way.
  Store,
};

using CommandBody = Answer (*)(CommandArgs& args, const CommandContext& context);

struct CommandEntry {
  std::string_view name;
  RunMode mode;
  CommandBody body;
};

// The table comes in two groups. The core commands (the local and the key commands) need
// nothing beyond the engine; the network commands, all tasks, come with the outbound layer
// (quorvel_network_commands).
std::span<const CommandEntry> core_command_entries();
std::span<const CommandEntry> network_command_entries();

// The commands offered to the page: the core commands, then the network commands.
std::span<const CommandEntry> command_table();

// Matches the name exactly against `table`. A known name is handled (answered inline,
// rejected for its arguments, or started as a task) and the invocation is consumed; for any
// other name it returns false and leaves the invocation, unanswered, to the caller.
bool dispatch_with_table(std::span<const CommandEntry> table, Invocation& invocation,
                         const CommandContext& context);

bool dispatch_command(Invocation& invocation, const CommandContext& context);

// The handler that the host registers; it only passes the invocation on.
bool dispatch_command_entry(Invocation& invocation, const CommandContext& context);

// What the host does with an invocation: dispatch it, and reject a name that no handler
// took with "Command NAME not found".
void deliver_invocation(Invocation invocation, const CommandContext& context);

}  // namespace quorvel::commands
