// plugin:fs: reading and writing UTF-8 text files at paths a dialog returned in this run.
#include "shell/plugin_commands.h"
#include "shell/shell.h"
#include "shell/text_files.h"

namespace quorvel::shell {
namespace {

void read_text(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:fs|read_text_file", resolve);
  // Without a path the command ends here, before the scope or the file is reached.
  if (path == nullptr) return;
  // The scope goes along with the path, and the result is answered through the same resolver.
  commands::answer_invocation(resolve, read_text_file(shell.scope, *path));
}

void write_text(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:fs|write_text_file", resolve);
  if (path == nullptr) return;
  const std::string* contents = string_arg(args, "contents", "plugin:fs|write_text_file", resolve);
  // Both arguments are fetched before the write starts, so a call lacking contents changes no
  // file.
  if (contents == nullptr) return;
  commands::answer_invocation(resolve, write_text_file(shell.scope, *path, *contents));
}

}  // namespace

// These names are also passed to string_arg in the handlers; change both together.
std::vector<PluginCommand> fs_commands() {
  return {{"plugin:fs|read_text_file", read_text}, {"plugin:fs|write_text_file", write_text}};
}

}  // namespace quorvel::shell
