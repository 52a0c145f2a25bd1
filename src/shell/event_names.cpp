/*
 * Checks event names by the rule in commands and keeps one name per handler id, which event
 * delivery asks before it calls the page.
 */
#include "shell/event_names.h"

#include "commands/event_name.h"

namespace quorvel::shell {

bool is_valid_event_name(std::string_view name) { return commands::is_valid_event_name(name); }

std::string event_name_error(std::string_view name) {
  if (is_valid_event_name(name)) return {};
  return "invalid event name: " + std::string(name) +
         " (only ASCII letters, digits, '-', '/', ':' and '_' are allowed)";
}

void EventListeners::listen(std::uint64_t handler, std::string name) {
  by_handler_[handler] = std::move(name);
}

void EventListeners::unlisten(std::uint64_t handler) { by_handler_.erase(handler); }

bool EventListeners::has_listener(std::string_view name) const {
  // Several handlers may share a name, so removing one leaves the event deliverable while another
  // remains.
  for (const auto& [handler, listened] : by_handler_) {
    if (listened == name) return true;
  }
  return false;
}

}  // namespace quorvel::shell
