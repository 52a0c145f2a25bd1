// The framework's plug-in commands that the shell implements, by command key.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/invocation.h"

namespace quorvel::shell {

struct Shell;

using PluginHandler = void (*)(Shell& shell, const nlohmann::json& args,
                               commands::Resolver& resolve);
// An optional string argument (absent or null: none); false after rejecting a wrong type.
bool optional_string_arg(const nlohmann::json& args, const char* key, std::string_view command,
                         commands::Resolver& resolve, std::optional<std::string>& out);

struct PluginCommand {
  std::string_view key;  // "plugin:window|minimize"
  PluginHandler handler;
};

// The page's own plug-in commands; the others are in plugins/ (plugins/plugins.h).
std::vector<PluginCommand> title_bar_commands();  // start_dragging, minimize, ..., close
std::vector<PluginCommand> event_commands();
std::vector<PluginCommand> dialog_commands();
std::vector<PluginCommand> fs_commands();
// The shell's own commands of the app's page, by bare name (`write_article_clipboard`); they
// skip the command layer, as bare names from the app's own pages skip the permission table.
std::vector<PluginCommand> shell_commands();
std::vector<PluginCommand> clipboard_commands();     // write_article_clipboard
std::vector<PluginCommand> tooltip_commands();       // hide_tooltip
std::vector<PluginCommand> compositing_commands();   // release_compositing (web_view.cpp)
std::vector<PluginCommand> window_theme_commands();  // keep_window_theme

// The handler of a command key, or null (bridge_router.cpp).
PluginHandler find_plugin_handler(std::string_view key);

// The plug-ins that are registered: "app", "event", "window", ..., "dialog", "fs" (no tray).
bool is_registered_plugin(std::string_view plugin);

// "Command KEY is not supported by this shell".
std::string not_supported_message(std::string_view key);

// JSON helpers for handlers.
std::string to_json_text(const nlohmann::json& value);
void answer_json(commands::Resolver& resolve, const nlohmann::json& value);
void answer_error(commands::Resolver& resolve, std::string message);
// A required string argument; rejects with the framework's argument text when missing.
const std::string* string_arg(const nlohmann::json& args, const char* key, std::string_view command,
                              commands::Resolver& resolve);
// An optional string argument (absent or null: none); false after rejecting a wrong type.
bool optional_string_arg(const nlohmann::json& args, const char* key, std::string_view command,
                         commands::Resolver& resolve, std::optional<std::string>& out);

}  // namespace quorvel::shell
