/*
 * Gathers the shell's command lists into one and gives command handlers shared helpers to read
 * arguments and answer. The argument readers answer the invocation themselves when an argument is
 * bad, so a caller that gets a failure back must return without answering again.
 */
#include "shell/plugin_commands.h"

#include "commands/arguments.h"

namespace quorvel::shell {

bool is_registered_plugin(std::string_view plugin) {
  static constexpr std::string_view registered[] = {
      "app", "event", "image", "menu", "path", "resources", "webview", "window", "dialog", "fs"};
  for (std::string_view name : registered) {
    if (name == plugin) return true;
  }
  return false;
}

std::vector<PluginCommand> shell_commands() {
  std::vector<PluginCommand> all = clipboard_commands();
  for (PluginCommand& command : tooltip_commands()) all.push_back(std::move(command));
  for (PluginCommand& command : compositing_commands()) all.push_back(std::move(command));
  for (PluginCommand& command : window_theme_commands()) all.push_back(std::move(command));
  return all;
}

std::string not_supported_message(std::string_view key) {
  return "Command " + std::string(key) + " is not supported by this shell";
}

std::string to_json_text(const nlohmann::json& value) {
  // With `replace`, invalid UTF-8 in a string becomes the replacement character; the default
  // handler would throw instead.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answer_json(commands::Resolver& resolve, const nlohmann::json& value) {
  commands::answer_invocation(resolve, commands::Answer::value(to_json_text(value)));
}

void answer_error(commands::Resolver& resolve, std::string message) {
  commands::answer_invocation(resolve, commands::Answer::error(std::move(message)));
}

// The result points into `args` and is valid only as long as that value lives unchanged. Null
// means that the error has already been answered.
const std::string* string_arg(const nlohmann::json& args, const char* key, std::string_view command,
                              commands::Resolver& resolve) {
  // The object test is repeated in the condition, so `found` is dereferenced only when it came
  // from a lookup that succeeded.
  auto found = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || found == args.end()) {
    answer_error(resolve, commands::invalid_args_message(
                              command, key, "missing required key " + std::string(key)));
    return nullptr;
  }
  if (!found->is_string()) {
    answer_error(resolve,
                 commands::invalid_args_message(
                     command, key,
                     "invalid type: " + std::string(found->type_name()) + ", expected a string"));
    return nullptr;
  }
  return found->get_ptr<const std::string*>();
}

// Returns false only after answering an error. A missing key and an explicit null both give true
// and leave `out` as the caller set it, so a default put there beforehand survives.
bool optional_string_arg(const nlohmann::json& args, const char* key, std::string_view command,
                         commands::Resolver& resolve, std::optional<std::string>& out) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) return true;
  if (!found->is_string()) {
    answer_error(resolve,
                 commands::invalid_args_message(
                     command, key,
                     "invalid type: " + std::string(found->type_name()) + ", expected a string"));
    return false;
  }
  out = found->get<std::string>();
  return true;
}

}  // namespace quorvel::shell
