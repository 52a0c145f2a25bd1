// Walks over the page's menus, and the bounds on what they hold. A menu may hold the same submenu
// more than once and in more than one menu, so the paths below a menu can double at every level:
// each walk visits an item once and keeps its own stack, however deep the chain. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/menu_tree.h"

namespace quorvel::shell {

// Levels of one menu: a menu of plain items is one level, each submenu below it one more.
inline constexpr std::size_t kMenuMaxDepth = 32;
// Places in one menu and every submenu below it, a submenu's own places counted once.
inline constexpr std::size_t kMenuMaxItems = 500;
// Menus and items that exist at once.
inline constexpr std::size_t kMenuMaxResources = 2000;
// Menu items one pop-up builds: a submenu held twice is built twice.
inline constexpr std::size_t kPopupMaxItems = 1000;

// True when `inner` is `outer` or lies somewhere below it.
bool menu_holds(const MenuTree& tree, std::uint32_t outer, std::uint32_t inner);

// The first item below menu `rid` whose id is `id`, in the order of a pop-up (an item, then what
// it holds, then the next item); none when there is none.
std::optional<std::uint32_t> find_menu_item(const MenuTree& tree, std::uint32_t rid,
                                            std::string_view id);

struct MenuSize {
  std::size_t items = 0;  // stops a little past the limit asked for
  std::size_t depth = 0;  // levels, the menu's own included
};

// The places of menu `rid` and of the submenus below it, each submenu counted once.
MenuSize menu_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit);

// What a pop-up of menu `rid` builds: an item for every path to it.
MenuSize popup_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit);

// The menus that hold `rid`, or are `rid`, and that no menu holds.
std::vector<std::uint32_t> outermost_holders(const MenuTree& tree, std::uint32_t rid);

// The refusal of a menu past kMenuMaxItems.
std::string menu_items_bound_message();

// The reason the menus that hold `rid` are past a bound, or empty text.
std::string menu_bound_refusal(const MenuTree& tree, std::uint32_t rid);

// The reason a pop-up of `rid` would be past a bound, or empty text.
std::string popup_bound_refusal(const MenuTree& tree, std::uint32_t rid);

}  // namespace quorvel::shell
