/*
 * Holds a constant table of menu commands as descriptive text and answers lookups from it.
 * Arguments and answers are prose for readers, not parsed here; the refusal column alone drives a
 * decision, through a linear search by bare command name.
 */
#include "menu_commands.h"

#include <array>

namespace quorvel::config {
namespace {

constexpr std::string_view kNoMenuBar = "the window has no native menu bar";
constexpr std::string_view kMacOnly = "it exists only on macOS";
constexpr std::string_view kRef = "{rid, kind}";

// The size is written out: a 23rd row fails to compile until it is raised, while a removed row
// would leave an entry of empty texts at the end. Rows with a refusal leave the answer empty,
// since they never run.
constexpr std::array<MenuCommand, 22> kMenuCommands = {{
    {"append", "{rid, kind, items: [[rid, kind], ...]}", "null", ""},
    {"create_default", "{}", "[rid, id] of a Menu with an Edit and a Window submenu", ""},
    {"get", "{rid, kind, id}", "[rid, kind] of the item with that id below the menu, or null", ""},
    {"insert", "{rid, kind, items: [[rid, kind], ...], position}", "null", ""},
    {"is_checked", kRef, "a boolean (Check items)", ""},
    {"is_enabled", kRef, "a boolean", ""},
    {"items", kRef, "[[rid, kind], ...]", ""},
    {"new", "{kind, options?: {id, text, enabled, checked, accelerator, icon, item, items}}",
     "[rid, id]", ""},
    {"popup", "{rid, kind, window?: \"main\", at?: {x, y} | {Logical: {x, y}}}",
     "null; an activated item sends the event menu-activated with its id", ""},
    {"prepend", "{rid, kind, items: [[rid, kind], ...]}", "null", ""},
    {"remove", "{rid, kind, item: [rid, kind]}", "null", ""},
    {"remove_at", "{rid, kind, position}", "[rid, kind] of the removed item, or null", ""},
    {"set_accelerator", "{rid, kind, accelerator: text | null}", "null", ""},
    {"set_as_app_menu", "{rid, kind}", "", kNoMenuBar},
    {"set_as_help_menu_for_nsapp", "{rid, kind}", "", kMacOnly},
    {"set_as_window_menu", "{rid, kind, window?}", "", kNoMenuBar},
    {"set_as_windows_menu_for_nsapp", "{rid, kind}", "", kMacOnly},
    {"set_checked", "{rid, kind, checked}", "null", ""},
    {"set_enabled", "{rid, kind, enabled}", "null", ""},
    {"set_icon", "{rid, kind, icon: image rid | null}", "null", ""},
    {"set_text", "{rid, kind, text}", "null", ""},
    {"text", kRef, "the item's text", ""},
}};

}  // namespace

std::span<const MenuCommand> menu_command_table() { return kMenuCommands; }

// Expects "popup", not "plugin:menu|popup". An empty result has two meanings: the command runs, or
// the name is not in the table. The view points at a string literal, so it stays valid for the
// whole run.
std::string_view menu_command_refusal(std::string_view name) {
  for (const MenuCommand& command : kMenuCommands) {
    if (command.name == name) return command.refusal;
  }
  return {};
}

}  // namespace quorvel::config
