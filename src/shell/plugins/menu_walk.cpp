/*
 * Answers questions about a page's menu tree by walking it iteratively: whether one menu lies
 * below another, which item carries an id, how large and deep a menu is, and which menus sit on
 * top of it. One shared walk yields both sizes, the places with each submenu counted once and the
 * items a pop-up builds along every path. The two refusal functions compare those sizes with the
 * bounds in the header and put the result into words. The tree is only read, so node pointers stay
 * valid throughout a walk.
 */
#include "shell/plugins/menu_walk.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvel::shell {
namespace {

bool is_container(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

// Gives null both for a number that is not in the tree and for a node that is not a Menu or
// Submenu, so callers treat the two alike.
const MenuNode* container_at(const MenuTree& tree, std::uint32_t rid) {
  auto found = tree.nodes.find(rid);
  if (found == tree.nodes.end() || !is_container(found->second.kind)) return nullptr;
  return &found->second;
}

// What a walk keeps of each menu it has reached.
struct Reached {
  bool open = false;      // its walk has not ended
  std::size_t depth = 0;  // levels
  std::size_t built = 0;  // items a pop-up of it builds below it, held at one past the limit
};

// Walks the menus below `rid` once each. The places are those of each menu reached, counted when
// it is first reached; the walk stops once they pass `limit` when `stop_at_limit`.
MenuSize measure(const MenuTree& tree, std::uint32_t rid, std::size_t limit, bool stop_at_limit) {
  // Works depth first, and a menu's totals are final only when its frame is popped. If menu A
  // holds submenu S twice and S has 3 plain items, the places are 2 + 3 = 5, the built items are
  // (1 + 3) * 2 = 8 and the depth is 2.
  const MenuNode* root = container_at(tree, rid);
  if (root == nullptr) return {};
  struct Frame {
    const MenuNode* node;
    Reached* reached;
    std::size_t next;
    std::size_t deepest;
    std::size_t built;
  };
  // Capping at one past the limit keeps totals from overflowing when shared submenus double them
  // at each level, yet still shows that the limit was passed.
  const auto add = [limit](std::size_t total, std::size_t more) {
    return std::min(total + more, limit + 1);
  };
  std::unordered_map<std::uint32_t, Reached> reached;
  std::size_t places = root->items.size();
  // Frames keep pointers into this map; an unordered_map does not move its elements when it grows,
  // so later insertions leave them valid.
  Reached* top = &reached[rid];
  top->open = true;
  std::vector<Frame> stack{{root, top, 0, 0, 0}};
  Reached result;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.node->items.size()) {
      *frame.reached = {false, frame.deepest + 1, frame.built};
      result = *frame.reached;
      stack.pop_back();
      if (stack.empty()) break;
      Frame& holder = stack.back();
      holder.deepest = std::max(holder.deepest, result.depth);
      // The submenu's own entry counts as one item, plus what it builds below.
      holder.built = add(holder.built, 1 + result.built);
      continue;
    }
    const std::uint32_t child = frame.node->items[frame.next++];
    // A finished submenu adds its stored totals again without being walked again, which keeps the
    // work small however many paths lead to it.
    if (auto at = reached.find(child); at != reached.end()) {
      if (at->second.open) continue;  // a cycle: passed over
      frame.deepest = std::max(frame.deepest, at->second.depth);
      frame.built = add(frame.built, 1 + at->second.built);
      continue;
    }
    const MenuNode* node = container_at(tree, child);
    if (node == nullptr) {
      frame.built = add(frame.built, 1);
      continue;
    }
    places += node->items.size();
    // Depth is 0 here because the walk is incomplete, so callers must test the item count before
    // the depth.
    if (stop_at_limit && places > limit) return {places, 0};
    Reached* entered = &reached[child];
    entered->open = true;
    stack.push_back({node, entered, 0, 0, 0});
  }
  // The root is popped last, so the result holds its totals.
  return {stop_at_limit ? places : result.built, result.depth};
}

}  // namespace

bool menu_holds(const MenuTree& tree, std::uint32_t outer, std::uint32_t inner) {
  if (outer == inner) return true;
  std::unordered_set<std::uint32_t> seen{outer};
  std::vector<std::uint32_t> pending{outer};
  while (!pending.empty()) {
    const MenuNode* node = container_at(tree, pending.back());
    pending.pop_back();
    if (node == nullptr) continue;
    for (std::uint32_t child : node->items) {
      if (child == inner) return true;
      // Marking a menu as seen before queueing it makes the loop end even on a cycle.
      if (container_at(tree, child) != nullptr && seen.insert(child).second)
        pending.push_back(child);
    }
  }
  return false;
}

// The menu's own id is not tested. With items [S, B] where S holds C, the order tried is S, C, B.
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
    // The index moves on before the push below, which may reallocate the stack and leave the frame
    // reference dangling.
    const std::uint32_t child = top.node->items[top.next++];
    auto node = tree.nodes.find(child);
    if (node == tree.nodes.end() || !seen.insert(child).second) continue;
    if (node->second.id == id) return child;
    if (!node->second.items.empty()) stack.push_back({&node->second, 0});
  }
  return std::nullopt;
}

MenuSize menu_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit) {
  return measure(tree, rid, limit, true);
}

MenuSize popup_size(const MenuTree& tree, std::uint32_t rid, std::size_t limit) {
  return measure(tree, rid, limit, false);
}

std::vector<std::uint32_t> outermost_holders(const MenuTree& tree, std::uint32_t rid) {
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> holders;
  for (const auto& [owner, node] : tree.nodes) {
    for (std::uint32_t child : node.items) {
      std::vector<std::uint32_t>& of_child = holders[child];
      // One owner's items are handled in a row, so comparing with the last entry is enough to list
      // an owner once.
      if (of_child.empty() || of_child.back() != owner) of_child.push_back(owner);
    }
  }
  std::unordered_set<std::uint32_t> seen{rid};
  std::vector<std::uint32_t> pending{rid};
  std::vector<std::uint32_t> outermost;
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    auto found = holders.find(at);
    // Nothing holds this one, so it is outermost; that can be the starting number itself.
    if (found == holders.end()) {
      outermost.push_back(at);
      continue;
    }
    for (std::uint32_t owner : found->second) {
      if (seen.insert(owner).second) pending.push_back(owner);
    }
  }
  std::sort(outermost.begin(), outermost.end());
  return outermost;
}

std::string menu_items_bound_message() {
  return "a menu holds at most " + std::to_string(kMenuMaxItems) +
         " items, those of each submenu below it counted once";
}

std::string menu_bound_refusal(const MenuTree& tree, std::uint32_t rid) {
  // A change to one menu also grows every menu above it, so the bounds are measured from the top
  // ones.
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
  // This walk is not cut short at the limit, so the depth is complete even when the item count has
  // stopped at 1001.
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
