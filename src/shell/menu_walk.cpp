/*
 * Measures and searches menus that refer to their items by id, and words the refusals for menus
 * that are too large or too deep. The walks keep their own stack instead of recursing, so nesting
 * does not use up the call stack, and a set of seen ids ends them on shared or cyclic menus. Sizes
 * and depths build on one post-order walk, in which a menu is left after its submenus. An empty
 * refusal means that the menu is within its bounds.
 */
#include "shell/menu_walk.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvel::shell {
namespace {

bool is_container(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

const MenuNode* container_at(const MenuTree& tree, std::uint32_t rid) {
  auto found = tree.nodes.find(rid);
  if (found == tree.nodes.end() || !is_container(found->second.kind)) return nullptr;
  return &found->second;
}

// Walks the menus below `root` (itself included), each once. `first(node)` runs when a menu is
// reached the first time and stops the walk by answering false; `leave(rid, node)` runs once every
// menu it holds has been left. A menu met again while its own walk is still open (a cycle, which
// the commands refuse) is passed over.
template <class First, class Leave>
void each_menu_once(const MenuTree& tree, std::uint32_t root, First first, Leave leave) {
  struct Frame {
    std::uint32_t rid;
    const MenuNode* node;
    std::size_t next;
  };
  std::unordered_set<std::uint32_t> seen;
  std::vector<Frame> stack;
  const auto enter = [&](std::uint32_t rid) {
    const MenuNode* node = container_at(tree, rid);
    // True here means "skip it and go on": plain items, unknown ids and menus already seen do not
    // stop the walk.
    if (node == nullptr || !seen.insert(rid).second) return true;
    if (!first(*node)) return false;
    stack.push_back({rid, node, 0});
    return true;
  };
  if (!enter(root)) return;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.node->items.size()) {
      // `next` moves on before `enter` pushes, because the push may reallocate the stack and leave
      // `top` dangling; the loop then fetches the top again.
      if (!enter(top.node->items[top.next++])) return;
      continue;
    }
    leave(top.rid, *top.node);
    stack.pop_back();
  }
}

// Levels of each menu left by a walk: one more than its deepest submenu.
struct Depths {
  std::unordered_map<std::uint32_t, std::size_t> levels;

  // Relies on the submenus having been left first. A menu of plain items gets 1 and a menu holding
  // that one gets 2; a child without an entry adds nothing.
  void leave(std::uint32_t rid, const MenuNode& node) {
    std::size_t deepest = 0;
    for (std::uint32_t child : node.items) {
      if (auto found = levels.find(child); found != levels.end())
        deepest = std::max(deepest, found->second);
    }
    levels[rid] = deepest + 1;
  }
  std::size_t of(std::uint32_t rid) const {
    auto found = levels.find(rid);
    return found == levels.end() ? 0 : found->second;
  }
};

}  // namespace

// A menu counts as holding itself. Each menu reached is searched for `inner` among its direct
// items, so `inner` may also be a plain item.
bool menu_holds(const MenuTree& tree, std::uint32_t outer, std::uint32_t inner) {
  if (outer == inner) return true;
  bool held = false;
  each_menu_once(
      tree, outer,
      [&](const MenuNode& node) {
        held = std::find(node.items.begin(), node.items.end(), inner) != node.items.end();
        return !held;
      },
      [](std::uint32_t, const MenuNode&) {});
  return held;
}

// Depth first in item order, so the first match in that order wins. The starting node's own id is
// not compared.
std::optional<std::uint32_t> find_menu_item(const MenuTree& tree, std::uint32_t rid,
                                            std::string_view id) {
  auto root = tree.nodes.find(rid);
  if (root == tree.nodes.end()) return std::nullopt;
  struct Frame {
    const MenuNode* node;
    std::size_t next;
  };
  // An item seen before was checked then, with everything below it.
  std::unordered_set<std::uint32_t> seen{rid};
  std::vector<Frame> stack{{&root->second, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->items.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before the push below, which may invalidate `top`.
    const std::uint32_t child = top.node->items[top.next++];
    auto node = tree.nodes.find(child);
    if (node == tree.nodes.end() || !seen.insert(child).second) continue;
    if (node->second.id == id) return child;
    if (!node->second.items.empty()) stack.push_back({&node->second, 0});
  }
  return std::nullopt;
}

// Counts the items of each distinct menu once. Past `limit` the walk stops before the root is
// left, so the depth stays 0 and means something only when `items` is within the limit.
MenuSize menu_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit) {
  MenuSize size;
  Depths depths;
  each_menu_once(
      tree, rid,
      [&](const MenuNode& node) {
        size.items += node.items.size();
        return size.items <= limit;
      },
      [&](std::uint32_t at, const MenuNode& node) { depths.leave(at, node); });
  size.depth = depths.of(rid);
  return size;
}

// Unlike menu_size, counts a shared submenu again wherever it is held. If a root holds A and B,
// and both hold C with 3 items, C builds 3, A and B 1 + 3 = 4 each, and the root 5 + 5 = 10, where
// menu_size gives 7.
MenuSize popup_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit) {
  Depths depths;
  // The items each menu's pop-up builds, held at one past the limit.
  std::unordered_map<std::uint32_t, std::size_t> built;
  each_menu_once(
      tree, rid, [](const MenuNode&) { return true; },
      [&](std::uint32_t at, const MenuNode& node) {
        depths.leave(at, node);
        std::size_t count = 0;
        for (std::uint32_t child : node.items) {
          auto below = built.find(child);
          count += 1 + (below == built.end() ? 0 : below->second);
          if (count > limit) {
            // Shared submenus can double the count at each level; capping every menu at limit + 1
            // keeps the sums small and still shows that the limit was passed.
            count = limit + 1;
            break;
          }
        }
        built[at] = count;
      });
  auto found = built.find(rid);
  return {found == built.end() ? 0 : found->second, depths.of(rid)};
}

// Turns the item lists into a child-to-owners map and climbs it from `rid`. A menu that nothing
// holds is its own outermost holder.
std::vector<std::uint32_t> outermost_holders(const MenuTree& tree, std::uint32_t rid) {
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> holders;
  for (const auto& [owner, node] : tree.nodes) {
    for (std::uint32_t child : node.items) holders[child].push_back(owner);
  }
  std::unordered_set<std::uint32_t> seen{rid};
  std::vector<std::uint32_t> pending{rid};
  std::vector<std::uint32_t> outermost;
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    auto found = holders.find(at);
    if (found == holders.end()) {
      outermost.push_back(at);
      continue;
    }
    for (std::uint32_t owner : found->second) {
      if (seen.insert(owner).second) pending.push_back(owner);
    }
  }
  // Sorted so that the answer does not depend on the order of the climb.
  std::sort(outermost.begin(), outermost.end());
  return outermost;
}

std::string menu_items_bound_message() {
  return "a menu holds at most " + std::to_string(kMenuMaxItems) +
         " items, those of each submenu below it counted once";
}

// Checks from the outermost holders down, since a change to `rid` also alters the totals of the
// menus above it. Items are tested before depth, which is not filled in when the item limit stops
// the walk.
std::string menu_bound_refusal(const MenuTree& tree, std::uint32_t rid) {
  for (std::uint32_t root : outermost_holders(tree, rid)) {
    const MenuSize size = menu_size(tree, root, kMenuMaxItems);
    if (size.items > kMenuMaxItems) return menu_items_bound_message();
    if (size.depth > kMenuMaxDepth) {
      return "menus nest at most " + std::to_string(kMenuMaxDepth) + " levels deep";
    }
  }
  return {};
}

std::string popup_bound_refusal(const MenuTree& tree, std::uint32_t rid) {
  const MenuSize size = popup_size(tree, rid, kPopupMaxItems);
  if (size.items > kPopupMaxItems) {
    return "the menu is too large to pop up: a pop-up shows at most " +
           std::to_string(kPopupMaxItems) + " items, a submenu held twice counted twice";
  }
  if (size.depth > kMenuMaxDepth) {
    return "the menu is too deep to pop up: menus nest at most " + std::to_string(kMenuMaxDepth) +
           " levels deep";
  }
  return {};
}

}  // namespace quorvel::shell
