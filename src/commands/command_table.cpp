// The whole command table, for a program that links the network commands.
#include <vector>

#include "commands/dispatch.h"

namespace quorvel::commands {

std::span<const CommandEntry> command_table() {
  static const std::vector<CommandEntry> table = [] {
    std::vector<CommandEntry> all(core_command_entries().begin(), core_command_entries().end());
    all.insert(all.end(), network_command_entries().begin(), network_command_entries().end());
    return all;
  }();
  return table;
}

}  // namespace quorvel::commands
