// The 22 menu commands that the permission table grants, with their arguments and answers as
// the shell defines them (src/shell/menu_tree.h), and the ones it refuses with the reason.
// Items are named by `[rid, kind]`: the resource number from plugin:menu|new and one of Menu,
// Submenu, MenuItem, Check, Icon or Predefined.
#pragma once

#include <span>
#include <string_view>

namespace quorvel::config {

struct MenuCommand {
  std::string_view name;       // "append": the key is "plugin:menu|append"
  std::string_view arguments;  // the JSON object the command takes
  std::string_view answer;     // what it answers with
  std::string_view refusal;    // why the shell refuses it; empty when it runs
};

std::span<const MenuCommand> menu_command_table();

// The refusal of a menu command by name, or empty text.
std::string_view menu_command_refusal(std::string_view name);

}  // namespace quorvel::config
