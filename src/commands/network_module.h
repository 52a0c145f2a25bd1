// The network commands and the Secret Service store as a module that a host opens on first
// use, so that a host which mostly renders starts without libcurl, TLS, libsecret and GIO.
// The module is quorvel-network.so beside the program; the desktop program and the tests link
// the same code directly. The host and the module meet only through the C interface of
// commands/network_module_abi.h, so each keeps its own C++ runtime.
#pragma once

#include <optional>
#include <string>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"
#include "commands/network_module_abi.h"

namespace quorvel::commands {

inline constexpr char kNetworkModuleFile[] = "quorvel-network.so";
inline constexpr char kNetworkModuleSymbol[] = "quorvel_network_entry";

struct LoadedNetworkModule {
  const quorvel_network_module* module = nullptr;
  std::string error;  // why it could not be loaded, when `module` is null
};

// Opens the module beside the running program on the first call, from any thread; every later
// call answers the same.
const LoadedNetworkModule& network_module();

// Whether `found` speaks this build's interface.
bool is_compatible_network_module(const quorvel_network_module& found);

// Runs the network command `args.command` of `module` to its end on this thread, lending it the
// events, pauses, credential store and outbound settings of `context`. No answer when the
// module does not offer the command. The module keeps its own resolver, proxy look-up and
// clock: a context that sets one is refused with std::invalid_argument. Throws what a host function
// threw for the module, and std::bad_alloc when the answer could not be copied.
std::optional<Answer> run_in_network_module(const quorvel_network_module& module, CommandArgs& args,
                                            const CommandContext& context);

}  // namespace quorvel::commands
