// The host's side of a network command run in the module: what the command's context lends it,
// behind C functions that catch everything.
#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "commands/abi_json.h"
#include "commands/abi_text.h"
#include "commands/network_module.h"
#include "credentials/abi_store.h"

namespace quorvel::commands {

namespace {

// `self` is the pointer that run_in_network_module put into host.self. Constness was cast away
// there to fit the C record and is restored here, so the callbacks only see a const context.
const CommandContext& lent_context(void* self) { return *static_cast<const CommandContext*>(self); }

// Keeps C++ exceptions on the host's side: a throw becomes the return value 1 with its reason put
// into `failure`, and a normal end becomes 0.
template <class Call>
std::int32_t host_call(quorvel_text_sink failure, Call&& call) noexcept {
  try {
    call();
    return 0;
  } catch (const std::exception& ex) {
    abi_put(failure, ex.what());
  } catch (...) {
    abi_put(failure, "the host failed");
  }
  return 1;
}

std::int32_t host_emit_event(void* self, quorvel_bytes name, quorvel_bytes payload,
                             void (*taken)(void*), void* taken_arg,
                             quorvel_text_sink failure) noexcept {
  // Once the receipt exists its last copy tells the module; before that, the failure path does.
  bool receipt_made = false;
  const std::int32_t result = host_call(failure, [&] {
    EventReceipt receipt([taken, taken_arg] { taken(taken_arg); });
    // Set only after the constructor has finished. If emit_event or a string copy throws later,
    // the receipt's destruction still calls `taken`; if the constructor throws, the line after
    // host_call does. Either way it is called once.
    receipt_made = true;
    lent_context(self).emit_event(std::string(abi_view(name)), std::string(abi_view(payload)),
                                  std::move(receipt));
  });
  if (!receipt_made) taken(taken_arg);
  return result;
}

std::int32_t host_pause_task(void* self, std::int64_t milliseconds,
                             quorvel_text_sink failure) noexcept {
  return host_call(failure,
                   [&] { lent_context(self).pause_task(std::chrono::milliseconds(milliseconds)); });
}

}  // namespace

std::optional<Answer> run_in_network_module(const quorvel_network_module& module, CommandArgs& args,
                                            const CommandContext& context) {
  // The C record has no fields for these three, so a context that sets one is refused instead of
  // having it silently ignored.
  if (context.outbound.resolver || context.outbound.proxy_for || context.outbound.clock) {
    throw std::invalid_argument(
        "the network module takes no resolver, proxy or clock from its host");
  }
  quorvel_network_host host{};
  host.self = const_cast<CommandContext*>(&context);
  host.weread_gateway = abi_bytes(context.outbound.weread_gateway);
  host.ca_pem = abi_bytes(context.outbound.ca_pem);
  host.time_scale = context.outbound.time_scale;
  // A callback the context lacks stays null, which the module understands as "drop events" or
  // "sleep on the thread".
  if (context.emit_event) host.emit_event = host_emit_event;
  if (context.pause_task) host.pause_task = host_pause_task;
  host.credentials = credentials::abi_store_of(context.credentials);

  // Must outlive run_command, because call.args points into this vector.
  const std::vector<quorvel_json_node> nodes = abi_json_nodes(args.payload);
  quorvel_network_call call{};
  call.command = abi_bytes(args.command);
  call.args = nodes.data();
  call.arg_nodes = nodes.size();
  call.raw_payload = args.raw_payload ? 1 : 0;
  call.host = &host;

  AbiText text;
  quorvel_network_answer answer{0, text.sink()};
  if (module.run_command(&call, &answer) == QUORVEL_NETWORK_UNKNOWN_COMMAND) return std::nullopt;
  // The sink cannot report a failed copy across the C interface, so it is noted in `text` and
  // thrown here on the host's side.
  if (text.failed) throw std::bad_alloc();
  return Answer{answer.ok != 0, std::move(text.text)};
}

}  // namespace quorvel::commands
