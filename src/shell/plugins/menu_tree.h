// The page's menus: items, submenus and menus kept as resources by number, the tree they form,
// and what each menu command's arguments do to it. Pure: the GTK menus are built from this tree
// when a menu pops up (menu_plugin.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::shell {

enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

// The predefined items: a separator and the edit and window actions.
enum class PredefinedItem {
  Separator,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Maximize,
  Fullscreen,
  CloseWindow,
  Quit
};

struct MenuNode {
  MenuKind kind = MenuKind::MenuItem;
  std::string id;  // the page's name for the item, carried by its activation event
  std::string text;
  bool enabled = true;
  bool checked = false;                    // Check
  std::optional<std::string> accelerator;  // as given, e.g. "CmdOrCtrl+Shift+S"
  std::optional<std::uint32_t> icon;       // Icon: an image resource
  PredefinedItem predefined = PredefinedItem::Separator;
  std::vector<std::uint32_t> items;  // Menu and Submenu, in order
};

struct MenuRef {
  std::uint32_t rid = 0;
  MenuKind kind = MenuKind::MenuItem;
};

struct MenuTree {
  std::map<std::uint32_t, MenuNode> nodes;
  std::uint64_t generated_ids = 0;
};

// A menu operation's answer: a JSON value or the reason it was refused.
struct MenuAnswer {
  nlohmann::json value;
  std::string error;  // empty on success
};

std::string_view kind_name(MenuKind kind);
std::optional<MenuKind> parse_kind(std::string_view name);
std::optional<PredefinedItem> parse_predefined(std::string_view name);
std::string_view predefined_name(PredefinedItem item);
std::string_view predefined_text(PredefinedItem item);  // the English label

// "CmdOrCtrl+Shift+S" into GTK's "<Control><Shift>s"; none when it is not an accelerator.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

// The menu event that an item's activation sends to the page, with the item's id as payload.
inline constexpr std::string_view kMenuEvent = "menu-activated";

// Where a new resource number comes from (shared with the page's images).
using NextRid = std::function<std::uint32_t()>;

// One menu command by name ("new", "append", ...) with its JSON arguments. The commands that
// need the window (popup) or images (set_icon) check their rest in the shell.
MenuAnswer run_menu_command(MenuTree& tree, std::string_view command, const nlohmann::json& args,
                            const NextRid& next_rid);

// The node of a `[rid, kind]` pair (or of `rid` and `kind` keys), or the refusal.
const MenuNode* find_node(const MenuTree& tree, std::uint32_t rid, MenuKind kind,
                          std::string& error);

// Drops a resource and takes it out of every menu that holds it; false when there is none.
bool close_menu_resource(MenuTree& tree, std::uint32_t rid);

}  // namespace quorvel::shell

namespace quorvel::shell {

// Where plugin:menu|popup puts a menu: at the pointer, or at a point of the window's page in
// logical pixels, each coordinate within ±kMaxWindowSide.
struct PopupRequest {
  std::uint32_t rid = 0;
  std::optional<double> x;
  std::optional<double> y;
};
std::optional<PopupRequest> parse_popup(const MenuTree& tree, const nlohmann::json& args,
                                        std::string& error);

// The menu commands the shell refuses, with the reason; empty for the others.
std::string refused_menu_reason(std::string_view command);

}  // namespace quorvel::shell
