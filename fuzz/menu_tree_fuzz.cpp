// Fuzz target: the page's menus under random sequences of menu commands, on items picked from
// those that exist (a wrong kind or an unknown number now and then), with submenus that hold the
// one before twice to build doubling chains fast. Checked: each item a menu holds
// exists and is no Menu, no menu holds itself, each outermost menu is within the depth and item
// bounds and no more than the bound exist (every eighth command and at the end); a refused change
// leaves the menu as it was, an accepted pop-up is within its bounds, and no command uses a second
// of CPU time.
#include <time.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/plugins/menu_tree.h"
#include "shell/plugins/menu_walk.h"
#include "shell/plugins/window_geometry.h"

namespace {

using Json = nlohmann::json;
using namespace quorvel::shell;

constexpr std::size_t kMaxCommands = 128;
constexpr double kMaxCommandSeconds = 1.0;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "menu_tree_fuzz: %s\n", what);
    std::abort();
  }
}

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool is_container(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool done() const { return at >= size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

constexpr MenuKind kKinds[] = {MenuKind::Menu,  MenuKind::Submenu, MenuKind::MenuItem,
                               MenuKind::Check, MenuKind::Icon,    MenuKind::Predefined};
constexpr const char* kIds[] = {"a", "b", "copy", ""};
constexpr const char* kCommands[] = {"new",          "append",         "prepend",
                                     "insert",       "remove",         "remove_at",
                                     "get",          "items",          "text",
                                     "set_text",     "is_enabled",     "set_enabled",
                                     "is_checked",   "set_checked",    "set_accelerator",
                                     "set_icon",     "create_default", "set_as_app_menu",
                                     "popup-unknown"};

struct Fuzz {
  MenuTree tree;
  std::uint32_t next = 1;
  Input in;

  // An existing item (of a container when asked), now and then a number that names none.
  __attribute__((no_sanitize("coverage"))) std::uint32_t pick(bool container) {
    const std::uint8_t choice = in.byte();
    if (choice == 0xff || tree.nodes.empty()) return in.byte();
    std::vector<std::uint32_t> candidates;
    for (const auto& [rid, node] : tree.nodes) {
      if (!container || is_container(node.kind)) candidates.push_back(rid);
    }
    if (candidates.empty()) return in.byte();
    return candidates[choice % candidates.size()];
  }
  std::string_view kind_of(std::uint32_t rid) {
    auto found = tree.nodes.find(rid);
    if (found == tree.nodes.end() || in.byte() == 0xfe) return kind_name(kKinds[in.byte() % 6]);
    return kind_name(found->second.kind);
  }
  Json ref(std::uint32_t rid) { return Json::array({rid, kind_of(rid)}); }
  Json target(std::uint32_t rid) { return {{"rid", rid}, {"kind", kind_of(rid)}}; }
  Json items() {
    const std::uint8_t length = in.byte();
    // Mostly short lists; a long one repeats one item to reach the item bound.
    if (length >= 0xf0) {
      const Json one = ref(pick(false));
      return Json(std::vector<Json>(static_cast<std::size_t>(length - 0xf0 + 1) * 60, one));
    }
    Json list = Json::array();
    for (std::uint8_t i = 0; i < length % 8; ++i) list.push_back(ref(pick(false)));
    return list;
  }

  MenuAnswer run(std::string_view command, const Json& args) {
    return run_menu_command(tree, command, args, [this] { return next++; });
  }

  void create() {
    const MenuKind kind = kKinds[in.byte() % 6];
    Json options = Json::object();
    const std::uint8_t flags = in.byte();
    if (flags & 1) options["id"] = kIds[in.byte() % 4];
    if (flags & 2) options["text"] = "t";
    if (flags & 4) options["items"] = items();
    if (flags & 8) options["checked"] = true;
    if (flags & 16) options["accelerator"] = (flags & 32) ? "CmdOrCtrl+S" : "Ctrl+";
    if (kind == MenuKind::Predefined) options["item"] = (flags & 64) ? "Copy" : "About";
    run("new", {{"kind", kind_name(kind)}, {"options", options}});
  }

  // A submenu that holds a menu twice: the paths below double.
  void doubled() {
    const Json held = ref(pick(true));
    run("new", {{"kind", "Submenu"}, {"options", {{"items", {held, held}}}}});
  }

  void change(const char* command) {
    const std::uint32_t rid = pick(true);
    Json args = target(rid);
    args["items"] = items();
    if (std::string_view(command) == "insert") args["position"] = in.byte() % 12;
    auto found = tree.nodes.find(rid);
    const std::vector<std::uint32_t> before =
        found == tree.nodes.end() ? std::vector<std::uint32_t>{} : found->second.items;
    MenuAnswer answer = run(command, args);
    if (!answer.error.empty() && found != tree.nodes.end()) {
      require(tree.nodes.at(rid).items == before, "a refused change altered the menu");
    }
  }

  void query() {
    const char* command = kCommands[in.byte() % std::size(kCommands)];
    Json args = target(pick(in.byte() & 1));
    const std::uint8_t extra = in.byte();
    args["id"] = kIds[extra % 4];
    args["position"] = extra % 10;
    args["text"] = "x";
    args["enabled"] = (extra & 1) != 0;
    args["checked"] = (extra & 2) != 0;
    if (extra & 4) args["accelerator"] = (extra & 8) ? "Alt+F4" : "Hyper+A";
    if (extra & 16) args["item"] = ref(pick(false));
    if (extra & 32) args["kind"] = extra;  // not a text
    MenuAnswer answer = run(command, args);
    if (answer.error.empty() && std::string_view(command) == "get" && !answer.value.is_null()) {
      require(tree.nodes.contains(answer.value.at(0).get<std::uint32_t>()), "get names no item");
    }
  }

  // Any double the input spells, the largest and the not finite included.
  double coordinate() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | in.byte();
    return std::bit_cast<double>(bits);
  }

  void popup() {
    const std::uint32_t rid = pick(true);
    std::string error;
    Json args = target(rid);
    if (in.byte() & 1) args["at"] = {{"Logical", {{"x", coordinate()}, {"y", coordinate()}}}};
    if (std::optional<PopupRequest> request = parse_popup(tree, args, error)) {
      const MenuSize size = popup_size(tree, rid, kPopupMaxItems);
      require(size.items <= kPopupMaxItems && size.depth <= kMenuMaxDepth,
              "an accepted pop-up is past its bounds");
      // The shell turns an accepted point into int.
      for (const std::optional<double>& v : {request->x, request->y}) {
        require(!v || (*v >= -kMaxWindowSide && *v <= kMaxWindowSide),
                "an accepted point lies beyond a window");
      }
    } else {
      require(!error.empty(), "a refused pop-up has no reason");
    }
  }

  void one_command() {
    switch (in.byte() % 10) {
      case 0: return create();
      case 1: return doubled();
      case 2: return change("append");
      case 3: return change("prepend");
      case 4: return change("insert");
      case 5: return query();
      case 6: return popup();
      case 7: close_menu_resource(tree, pick(false)); return;
      case 8: run("create_default", Json::object()); return;
      default: {
        // Arguments as raw JSON text.
        const char* command = kCommands[in.byte() % std::size(kCommands)];
        const std::size_t length = in.byte() % 48;
        std::string text;
        while (text.size() < length && !in.done()) text.push_back(static_cast<char>(in.byte()));
        Json args = Json::parse(text, nullptr, false);
        if (!args.is_discarded()) run(command, args);
        return;
      }
    }
  }

  // The tree's own shape, in time linear in its size. Left out of the coverage: its loops would
  // count as new behaviour for every size of tree.
  __attribute__((no_sanitize("coverage"))) void check_tree() const {
    require(tree.nodes.size() <= kMenuMaxResources, "more menus and items than the bound");
    std::unordered_set<std::uint32_t> held;
    for (const auto& [rid, node] : tree.nodes) {
      require(is_container(node.kind) || node.items.empty(), "a plain item holds items");
      for (std::uint32_t child : node.items) {
        auto found = tree.nodes.find(child);
        require(found != tree.nodes.end(), "a menu holds an item that does not exist");
        require(found->second.kind != MenuKind::Menu, "a Menu is an item");
        held.insert(child);
      }
    }
    // No cycle: a walk with colours over every item.
    std::unordered_map<std::uint32_t, int> colour;  // 1 open, 2 done
    for (const auto& [start, unused] : tree.nodes) {
      if (colour[start] != 0) continue;
      std::vector<std::pair<std::uint32_t, std::size_t>> stack{{start, 0}};
      colour[start] = 1;
      while (!stack.empty()) {
        auto& [rid, index] = stack.back();
        const std::vector<std::uint32_t>& children = tree.nodes.at(rid).items;
        if (index == children.size()) {
          colour[rid] = 2;
          stack.pop_back();
          continue;
        }
        const std::uint32_t child = children[index++];
        int& seen = colour[child];
        require(seen != 1, "a menu holds itself");
        if (seen == 0) {
          seen = 1;
          stack.emplace_back(child, 0);
        }
      }
    }
    for (const auto& [rid, node] : tree.nodes) {
      if (held.contains(rid) || !is_container(node.kind)) continue;
      const MenuSize size = menu_size(tree, rid, kMenuMaxItems);
      require(size.items <= kMenuMaxItems, "a menu holds more than the bound");
      require(size.depth <= kMenuMaxDepth, "a menu nests deeper than the bound");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz fuzz{{}, 1, {data, size}};
  for (std::size_t count = 0; count < kMaxCommands && !fuzz.in.done(); ++count) {
    const double start = cpu_seconds();
    fuzz.one_command();
    require(cpu_seconds() - start < kMaxCommandSeconds, "a command took over a second");
    if (count % 8 == 7) fuzz.check_tree();
  }
  fuzz.check_tree();
  return 0;
}
