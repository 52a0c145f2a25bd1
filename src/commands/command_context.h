// What the host gives the command layer: the credential store, how tasks are started and how
// their answers and events get back to the host's thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "commands/event_receipt.h"
#include "credentials/store.h"
#include "outbound/settings.h"

namespace quorvel::commands {

struct CommandContext {
  credentials::CredentialStore credentials;
  // Runs a closure on a worker thread; nothing waits for it.
  std::function<void(std::function<void()>)> spawn_task;
  // Waits for the given time inside a task without counting as one of the tasks running at
  // once. Empty: the task's thread sleeps.
  std::function<void(std::chrono::milliseconds)> pause_task;
  // Runs closures one after another, in the order given, on one worker thread: set by a host
  // whose credential store may block its thread (the Secret Service with a slow bus or an
  // unlock prompt). Empty: Store commands run inline.
  std::function<void(std::function<void()>)> spawn_store_task;
  // Runs a closure later on the thread that delivers invocations. Callable from any thread.
  std::function<void(std::function<void()>)> hand_back;
  // Emits an event with a JSON payload to the page. Callable from any thread. The host keeps the
  // receipt until it has handed the event on to the page or dropped it.
  std::function<void(std::string name, std::string payload_json, EventReceipt receipt)> emit_event;
  // Resolver, CA store and time-out scale of the network commands.
  outbound::OutboundSettings outbound;
};

}  // namespace quorvel::commands
