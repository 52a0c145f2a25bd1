// plugin:app: the application's name, version and identifier.
#include "identity.h"
#include "plugin_commands.h"
#include "shell.h"

namespace quorvel::shell {
namespace {

// The name comes from the package information in the shell's context, not from a constant here.
void name(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, shell.context.package_info.name);
}

void version(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, std::string(config::kVersionText));
}

void identifier(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, shell.context.config.identifier);
}

// The numbers are asked of the WebKitGTK library in use when the command runs, so the answer
// follows the installed library and not the headers. Parts 2, 44 and 1 give the text "2.44.1".
void framework_version(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, std::to_string(webkit_get_major_version()) + "." +
                           std::to_string(webkit_get_minor_version()) + "." +
                           std::to_string(webkit_get_micro_version()));
}

// The shell has a single window, so this is the JSON value false whatever the arguments.
void supports_multiple_windows(Shell&, const nlohmann::json&, commands::Resolver& resolve) {
  answer_json(resolve, false);
}

}  // namespace

// A key is the whole command string, prefix and plug-in name included.
std::vector<PluginCommand> app_commands() {
  return {{"plugin:app|name", name},
          {"plugin:app|version", version},
          {"plugin:app|identifier", identifier},
          {"plugin:app|framework_version", framework_version},
          {"plugin:app|supports_multiple_windows", supports_multiple_windows}};
}

}  // namespace quorvel::shell
