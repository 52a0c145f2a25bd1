// plugin:app: the application's name, version, identifier and the shell's own facts.
#include "commands/arguments.h"
#include "config/identity.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

void name(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, shell.context.package_info.name);
}

void version(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  // The version is a constant of the program, while name and identifier come from the Shell's own
  // package_info and config.
  answer_json(resolve, std::string(config::kVersionText));
}

void identifier(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, shell.context.config.identifier);
}

void framework_version(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  // These WebKitGTK functions report the library loaded at run time, not the headers the program
  // was built against. Numbers 1, 2 and 3 are joined as "1.2.3".
  answer_json(resolve, std::to_string(webkit_get_major_version()) + "." +
                           std::to_string(webkit_get_minor_version()) + "." +
                           std::to_string(webkit_get_micro_version()));
}

void supports_multiple_windows(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, false);
}

// The program is built and installed as it is, never from an installer bundle.
void bundle_type(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, nullptr);
}

// The one application event is the back button of a phone: a desktop window has none, so a
// listener is accepted and never called.
bool app_event_arg(const nlohmann::json& args, std::string_view command,
                   commands::Resolver& resolve) {
  // string_arg has already rejected the call when it returns null, so the false here must not lead
  // to a second answer.
  const std::string* event = string_arg(args, "event", command, resolve);
  if (event == nullptr) return false;
  if (*event != "back-button") {
    answer_error(resolve, "unknown application event " + *event);
    return false;
  }
  return true;
}

void register_listener(Shell&, const nlohmann::json& args, commands::Resolver& resolve) {
  // The event is checked first, then the handler, so a call wrong in both gets the event's
  // message. The handler is only looked for, not typed or stored, so a null value passes.
  if (!app_event_arg(args, "plugin:app|register_listener", resolve)) return;
  if (!args.contains("handler")) {
    answer_error(resolve, commands::invalid_args_message("plugin:app|register_listener", "handler",
                                                         "missing required key handler"));
    return;
  }
  answer_json(resolve, nullptr);
}

void remove_listener(Shell&, const nlohmann::json& args, commands::Resolver& resolve) {
  // No listener is kept, so removing one that was never registered gets the same null answer.
  if (!app_event_arg(args, "plugin:app|remove_listener", resolve)) return;
  answer_json(resolve, nullptr);
}

}  // namespace

// The handlers above have internal linkage and are reached through this table; a new one needs a
// row here.
std::vector<PluginCommand> app_commands() {
  return {{"plugin:app|name", name},
          {"plugin:app|version", version},
          {"plugin:app|identifier", identifier},
          {"plugin:app|framework_version", framework_version},
          {"plugin:app|supports_multiple_windows", supports_multiple_windows},
          {"plugin:app|bundle_type", bundle_type},
          {"plugin:app|register_listener", register_listener},
          {"plugin:app|remove_listener", remove_listener}};
}

}  // namespace quorvel::shell
