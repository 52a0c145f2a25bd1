// The entry point of quorvel-network.so (commands/network_module.h).
#include "commands/network_module.h"
#include "credentials/secret_service_store.h"

// C linkage keeps the symbol name unmangled, and default visibility exports it even from a build
// that hides symbols.
extern "C" __attribute__((visibility("default"))) const quorvel::commands::NetworkModule*
quorvel_network_module() {
  // Static, so the returned pointer stays valid after the call.
  static const quorvel::commands::NetworkModule module{
      .commands = quorvel::commands::network_command_entries,
      .make_system_store = quorvel::credentials::make_secret_service_store,
  };
  return &module;
}
