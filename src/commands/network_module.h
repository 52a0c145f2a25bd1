// The network commands and the Secret Service store as a module that a host opens on first
// use, so that a host which mostly renders starts without libcurl, TLS, libsecret and GIO.
// The module is quorvel-network.so beside the program; the desktop program and the tests link
// the same code directly. Host and module share the one shared C++ runtime: the module's
// commands run on the host's context as it is, and what they throw reaches the host's dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/dispatch.h"
#include "commands/invocation.h"

namespace quorvel::commands {

inline constexpr std::uint32_t kNetworkModuleVersion = 1;
inline constexpr char kNetworkModuleFile[] = "quorvel-network.so";
inline constexpr char kNetworkModuleSymbol[] = "quorvel_network_module";

// What the module hands its host. The sizes tell a module built from other headers.
struct NetworkModule {
  std::uint32_t version = kNetworkModuleVersion;
  std::size_t context_size = sizeof(CommandContext);
  std::size_t args_size = sizeof(CommandArgs);
  std::size_t answer_size = sizeof(Answer);
  std::span<const CommandEntry> (*commands)() = nullptr;  // the network commands
  credentials::CredentialStore (*make_system_store)() = nullptr;
};

struct LoadedNetworkModule {
  const NetworkModule* module = nullptr;
  std::string error;  // why it could not be loaded, when `module` is null
};

// Opens the module beside the running program on the first call, from any thread; every later
// call answers the same.
const LoadedNetworkModule& network_module();

}  // namespace quorvel::commands

extern "C" const quorvel::commands::NetworkModule* quorvel_network_module();
