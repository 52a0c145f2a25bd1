// The command table of a host that loads the network commands on first use: the core
// commands, then each network command under its own name and run mode, its body taken from
// the network module when it first runs.
#include <utility>
#include <vector>

#include "commands/network_module.h"

namespace quorvel::commands {

namespace {

Answer run_from_module(CommandArgs& args, const CommandContext& context) {
  const LoadedNetworkModule& loaded = network_module();
  if (loaded.module == nullptr) {
    return Answer::error("command `" + std::string(args.command) +
                         "` cannot start: " + loaded.error);
  }
  for (const CommandEntry& entry : loaded.module->commands()) {
    if (entry.name == args.command) return entry.body(args, context);
  }
  return Answer::error("command `" + std::string(args.command) +
                       "` cannot start: the network module does not offer it");
}

template <std::size_t... I>
constexpr auto deferred_entries(std::index_sequence<I...>) {
  return std::array{CommandEntry{kNetworkCommandNames[I], RunMode::Task, run_from_module}...};
}

constexpr auto kDeferredNetworkCommands =
    deferred_entries(std::make_index_sequence<kNetworkCommandNames.size()>());

}  // namespace

std::span<const CommandEntry> command_table() {
  static const std::vector<CommandEntry> table = [] {
    std::vector<CommandEntry> all(core_command_entries().begin(), core_command_entries().end());
    all.insert(all.end(), kDeferredNetworkCommands.begin(), kDeferredNetworkCommands.end());
    return all;
  }();
  return table;
}

}  // namespace quorvel::commands
