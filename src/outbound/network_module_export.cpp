// The entry point of quorvel-network.so (commands/network_module_abi.h): each network command
// runs here with a context built from what the host lends, and nothing it throws leaves.
#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "commands/abi_json.h"
#include "commands/abi_text.h"
#include "commands/dispatch.h"
#include "commands/network_module_abi.h"
#include "credentials/abi_store.h"
#include "credentials/secret_service_store.h"

namespace quorvel::commands {

namespace {

[[noreturn]] void throw_host_failure(const AbiText& reason) {
  if (reason.failed) throw std::bad_alloc();
  throw std::runtime_error(reason.text.empty() ? "the host failed" : reason.text);
}

// The Secret Service store, lent to every host for as long as the module is loaded.
const credentials::CredentialStore& system_store() {
  static const credentials::CredentialStore store = credentials::make_secret_service_store();
  return store;
}

void release_receipt(void* receipt) noexcept { delete static_cast<EventReceipt*>(receipt); }

CommandContext context_from_host(const quorvel_network_host& host) {
  CommandContext context;
  context.credentials = credentials::store_from_abi(host.credentials);
  context.outbound.weread_gateway = std::string(abi_view(host.weread_gateway));
  context.outbound.ca_pem = std::string(abi_view(host.ca_pem));
  context.outbound.time_scale = host.time_scale;
  if (host.pause_task != nullptr) {
    context.pause_task = [&host](std::chrono::milliseconds wait) {
      AbiText reason;
      if (host.pause_task(host.self, wait.count(), reason.sink()) != 0) throw_host_failure(reason);
    };
  }
  if (host.emit_event != nullptr) {
    context.emit_event = [&host](std::string name, std::string payload, EventReceipt receipt) {
      // The host holds the receipt as a C pointer and lets it go through release_receipt.
      auto* held = new EventReceipt(std::move(receipt));
      AbiText reason;
      if (host.emit_event(host.self, abi_bytes(name), abi_bytes(payload), release_receipt, held,
                          reason.sink()) != 0) {
        throw_host_failure(reason);
      }
    };
  }
  return context;
}

Answer run_entry(const CommandEntry& entry, const quorvel_network_call& call) {
  const std::string_view name = abi_view(call.command);
  try {
    CommandArgs args;
    args.command = name;
    args.raw_payload = call.raw_payload != 0;
    std::optional<JsonValue> payload;
    if (call.args != nullptr) payload = json_from_abi_nodes({call.args, call.arg_nodes});
    if (!payload || call.host == nullptr) {
      return Answer::error("command `" + std::string(name) +
                           "` cannot start: its arguments reached the network module broken");
    }
    args.payload = std::move(*payload);
    const CommandContext context = context_from_host(*call.host);
    return entry.body(args, context);
  } catch (const std::exception& ex) {
    return Answer::error("command `" + std::string(name) + "` failed: " + ex.what());
  }
}

std::int32_t run_command(const quorvel_network_call* call,
                         quorvel_network_answer* answer) noexcept {
  const std::string_view name = abi_view(call->command);
  const CommandEntry* entry = nullptr;
  for (const CommandEntry& candidate : network_command_entries()) {
    if (candidate.name == name) entry = &candidate;
  }
  if (entry == nullptr) return QUORVEL_NETWORK_UNKNOWN_COMMAND;
  try {
    const Answer result = run_entry(*entry, *call);
    answer->ok = result.ok ? 1 : 0;
    abi_put(answer->text, result.text);
  } catch (...) {
    // Only the rejection's own text could not be built.
    answer->ok = 0;
    abi_put(answer->text, "a network command failed and its message could not be made");
  }
  return QUORVEL_NETWORK_ANSWERED;
}

}  // namespace

}  // namespace quorvel::commands

extern "C" __attribute__((visibility("default"))) const quorvel_network_module*
quorvel_network_entry(void) {
  static const quorvel_network_module module = {
      QUORVEL_NETWORK_ABI_VERSION,
      quorvel_network_record_sizes(),
      quorvel::commands::run_command,
      quorvel::credentials::abi_store_of(quorvel::commands::system_store()),
  };
  return &module;
}
