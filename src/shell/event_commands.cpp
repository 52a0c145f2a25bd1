// plugin:event: the page's listeners and the events it emits itself.
#include "commands/arguments.h"
#include "shell/event_names.h"
#include "shell/plugin_commands.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

// Returns a pointer into `args`, valid as long as they are. An invalid name is answered here, so
// callers simply return on null and must not answer again.
const std::string* event_arg(const nlohmann::json& args, std::string_view command,
                             commands::Resolver& resolve) {
  const std::string* name = string_arg(args, "event", command, resolve);
  if (name == nullptr) return nullptr;
  if (!is_valid_event_name(*name)) {
    answer_error(resolve, event_name_error(*name));
    return nullptr;
  }
  return name;
}

// Writes `out` only when it returns true; otherwise the error is already answered. 7 is accepted,
// while -1, 7.0 and "7" are not.
bool id_arg(const nlohmann::json& args, const char* key, std::string_view command,
            commands::Resolver& resolve, std::uint64_t& out) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_number_unsigned()) {
    answer_error(resolve,
                 commands::invalid_args_message(command, key, "expected an unsigned number"));
    return false;
  }
  out = found->get<std::uint64_t>();
  return true;
}

// A missing payload gives empty text, but an explicit null is still converted by to_json_text.
std::string payload_text(const nlohmann::json& args) {
  auto found = args.find("payload");
  return found == args.end() ? std::string() : to_json_text(*found);
}

void listen(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* name = event_arg(args, "plugin:event|listen", resolve);
  std::uint64_t handler = 0;
  // The name is tested first and short-circuits the id check, so a call with two bad arguments
  // gets one answer.
  if (name == nullptr || !id_arg(args, "handler", "plugin:event|listen", resolve, handler)) return;
  shell.listeners.listen(handler, *name);
  // The handler number doubles as the event id that the page later passes to unlisten as
  // "eventId".
  answer_json(resolve, handler);
}

void unlisten(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* name = event_arg(args, "plugin:event|unlisten", resolve);
  std::uint64_t handler = 0;
  if (name == nullptr || !id_arg(args, "eventId", "plugin:event|unlisten", resolve, handler))
    return;
  // The listener is removed by its id alone; the event name is only validated.
  shell.listeners.unlisten(handler);
  answer_json(resolve, nullptr);
}

void emit(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* name = event_arg(args, "plugin:event|emit", resolve);
  if (name == nullptr) return;
  emit_event(shell, *name, payload_text(args));
  answer_json(resolve, nullptr);
}

// The one window is `main`; an event for any other target reaches nobody.
void emit_to(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* name = event_arg(args, "plugin:event|emit_to", resolve);
  if (name == nullptr) return;
  auto target = args.find("target");
  // The target may be a plain string or an object with a "label", so "main" and {"label": "main"}
  // are equal. Any other shape leaves the label empty, which matches no window.
  std::string label;
  if (target != args.end() && target->is_string()) label = target->get<std::string>();
  if (target != args.end() && target->is_object() && target->contains("label") &&
      (*target)["label"].is_string()) {
    label = (*target)["label"].get<std::string>();
  }
  if (label == "main") emit_event(shell, *name, payload_text(args));
  // Answered with null whether or not the event was delivered, so the page cannot tell an unknown
  // target from this reply.
  answer_json(resolve, nullptr);
}

}  // namespace

// Binds each full command name to its handler; the handlers repeat the same name in their argument
// errors, so a rename has to change both.
std::vector<PluginCommand> event_commands() {
  return {{"plugin:event|listen", listen},
          {"plugin:event|unlisten", unlisten},
          {"plugin:event|emit", emit},
          {"plugin:event|emit_to", emit_to}};
}

}  // namespace quorvel::shell
