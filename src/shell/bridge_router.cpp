// Routes one bridge message: plug-in commands through the permission table to the shell's
// handlers, bare names to the shell's own commands or else to the command layer.
#include <map>

#include "commands/arguments.h"
#include "commands/dispatch.h"
#include "config/permission_table.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/plugins.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

const std::map<std::string, PluginHandler, std::less<>>& handlers() {
  static const auto* table = [] {
    auto* map = new std::map<std::string, PluginHandler, std::less<>>();
    for (auto group : {title_bar_commands(), event_commands(), dialog_commands(), fs_commands(),
                       granted_plugin_commands()}) {
      for (const PluginCommand& command : group) map->emplace(command.key, command.handler);
    }
    return map;
  }();
  return *table;
}

PluginHandler find_shell_handler(std::string_view name) {
  static const auto* table = [] {
    auto* map = new std::map<std::string, PluginHandler, std::less<>>();
    for (const PluginCommand& command : shell_commands())
      map->emplace(command.key, command.handler);
    return map;
  }();
  auto found = table->find(name);
  return found != table->end() ? found->second : nullptr;
}

// The message's arguments as a JSON object, or nothing after answering the refusal.
std::optional<nlohmann::json> object_args(const std::string& cmd, std::string_view args_json,
                                          commands::Resolver& resolve) {
  nlohmann::json args = nlohmann::json::parse(args_json.empty() ? "{}" : args_json, nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    answer_error(resolve, "invalid args for command `" + cmd + "`: expected an object");
    return std::nullopt;
  }
  return args;
}

}  // namespace

PluginHandler find_plugin_handler(std::string_view key) {
  auto found = handlers().find(key);
  return found != handlers().end() ? found->second : nullptr;
}

namespace {

std::string_view plugin_of(std::string_view key) {
  std::string_view rest = key.substr(config::kPluginPrefix.size());
  return rest.substr(0, rest.find('|'));
}

}  // namespace

void route_bridge_message(Shell& shell, std::string cmd, std::string_view args_json,
                          commands::Resolver resolve) {
  const std::string& label = shell.context.config.app.windows.front().label;
  // Messages reach this point only from the app's own top frame: a local origin.
  if (std::optional<std::string> refusal =
          config::check_command(shell.context.authority.table, cmd, label, true)) {
    answer_error(resolve, *refusal);
    return;
  }
  if (!config::is_plugin_command(cmd)) {
    PluginHandler own = find_shell_handler(cmd);
    for (const PluginCommand& command : shell.test_commands) {
      if (own == nullptr && command.key == cmd) own = command.handler;
    }
    if (own != nullptr) {
      if (std::optional<nlohmann::json> args = object_args(cmd, args_json, resolve)) {
        own(shell, *args, resolve);
      }
      return;
    }
    commands::Invocation invocation;
    commands::ParsedPayload parsed = commands::parse_command_payload(cmd, args_json);
    if (parsed.value) {
      invocation.parsed_payload = std::move(parsed.value);
    } else {
      // The command layer answers as for any payload: unknown name first, then the error.
      invocation.payload = std::string(args_json);
    }
    invocation.name = std::move(cmd);
    invocation.resolve = std::move(resolve);
    commands::deliver_invocation(std::move(invocation), shell.commands);
    return;
  }
  PluginHandler handler = find_plugin_handler(cmd);
  if (handler == nullptr) {
    answer_error(resolve, is_registered_plugin(plugin_of(cmd))
                              ? not_supported_message(cmd)
                              : commands::command_not_found_message(cmd));
    return;
  }
  std::optional<nlohmann::json> parsed = object_args(cmd, args_json, resolve);
  if (!parsed) return;
  nlohmann::json& args = *parsed;
  // A window or web-view command names its target; the shell has the one of each.
  std::string_view plugin = plugin_of(cmd);
  if (plugin == "window" || plugin == "webview") {
    auto target = args.find("label");
    if (target != args.end() && !(target->is_string() && target->get<std::string>() == label)) {
      answer_error(resolve, plugin == "window" ? "window not found" : "webview not found");
      return;
    }
  }
  handler(shell, args, resolve);
}

}  // namespace quorvel::shell
