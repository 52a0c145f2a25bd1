/*
 * Keeps the page's menus as a tree of nodes that name their children by resource id, and runs the
 * menu commands on it without GTK. A command enters through run_menu_command, which wraps the JSON
 * arguments in a Reader and hands over to creation, insertion or query; the answer is a value or
 * an error text. An item must exist before a menu can hold it, and closing one takes it out of its
 * holders, so each child id has a node. Bounds on what a menu holds are measured with the change
 * in place, which is undone when it goes past them.
 */
#include "shell/plugins/menu_tree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "commands/arguments.h"
#include "config/menu_commands.h"
#include "shell/plugins/menu_walk.h"
#include "shell/plugins/window_geometry.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Pairs each kind with the name the page uses. The match is exact, so "menu" is not "Menu"; a kind
// without a row would be written as MenuItem and could not be read back.
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKinds = {{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::MenuItem, "MenuItem"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
    {MenuKind::Predefined, "Predefined"},
}};

// name is the word in a request, text the label a new item starts with: SelectAll is shown as
// Select All. A Separator has no label.
struct PredefinedRow {
  PredefinedItem item;
  std::string_view name;
  std::string_view text;
};
constexpr std::array<PredefinedRow, 12> kPredefined = {{
    {PredefinedItem::Separator, "Separator", ""},
    {PredefinedItem::Undo, "Undo", "Undo"},
    {PredefinedItem::Redo, "Redo", "Redo"},
    {PredefinedItem::Cut, "Cut", "Cut"},
    {PredefinedItem::Copy, "Copy", "Copy"},
    {PredefinedItem::Paste, "Paste", "Paste"},
    {PredefinedItem::SelectAll, "SelectAll", "Select All"},
    {PredefinedItem::Minimize, "Minimize", "Minimize"},
    {PredefinedItem::Maximize, "Maximize", "Maximize"},
    {PredefinedItem::Fullscreen, "Fullscreen", "Full Screen"},
    {PredefinedItem::CloseWindow, "CloseWindow", "Close Window"},
    {PredefinedItem::Quit, "Quit", "Quit"},
}};

bool is_container(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
bool has_text(MenuKind kind) { return kind != MenuKind::Menu; }
bool can_disable(MenuKind kind) { return kind != MenuKind::Menu && kind != MenuKind::Predefined; }
bool has_accelerator(MenuKind kind) {
  return kind == MenuKind::MenuItem || kind == MenuKind::Check || kind == MenuKind::Icon;
}

// Signed and unsigned JSON integers both pass the type test, but 1.0 does not. A value past the
// signed 64-bit range turns negative in the conversion and is refused by the first comparison.
bool is_u32(const Json& value) {
  return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
         value.get<std::int64_t>() <= std::int64_t{UINT32_MAX};
}

std::string key_of(std::string_view command) { return "plugin:menu|" + std::string(command); }

// Argument readers: each sets `error` to the framework's argument text when it refuses.
struct Reader {
  std::string_view command;
  const Json& args;
  // Owned by the caller and written only on failure; the reader that create makes for the options
  // object shares it, so one text reports either.
  std::string& error;

  // An explicit null counts as a missing key, which is what lets set_accelerator and set_icon
  // clear a value with null.
  const Json* find(const char* key) const {
    auto found = args.find(key);
    return found == args.end() || found->is_null() ? nullptr : &*found;
  }
  // Returns false in each case, so a reader can record the reason and fail in one statement.
  bool fail(const char* key, std::string_view detail) const {
    error = commands::invalid_args_message(key_of(command), key, detail);
    return false;
  }
  bool u32(const char* key, std::uint32_t& out) const {
    const Json* value = find(key);
    if (value == nullptr || !is_u32(*value)) return fail(key, "expected an unsigned 32-bit number");
    out = value->get<std::uint32_t>();
    return true;
  }
  bool boolean(const char* key, bool& out) const {
    const Json* value = find(key);
    if (value == nullptr || !value->is_boolean()) return fail(key, "expected a boolean");
    out = value->get<bool>();
    return true;
  }
  // out changes only on success, so a setter may pass a node's own field and a refused call leaves
  // the old value.
  bool text(const char* key, std::string& out) const {
    const Json* value = find(key);
    if (value == nullptr || !value->is_string()) return fail(key, "expected a string");
    out = value->get<std::string>();
    return true;
  }
  bool kind(const char* key, MenuKind& out) const {
    std::string name;
    if (!text(key, name)) return false;
    std::optional<MenuKind> parsed = parse_kind(name);
    if (!parsed) {
      return fail(key, "unknown kind " + name +
                           "; expected Menu, Submenu, MenuItem, Check, Icon or Predefined");
    }
    out = *parsed;
    return true;
  }
  // `[rid, kind]`.
  bool ref(const Json& value, const char* key, MenuRef& out) const {
    // The tests run left to right, so the elements are touched only once the value is known to be
    // a pair. [7, "Check"] is taken; [7] and [7, "check"] are refused.
    if (!value.is_array() || value.size() != 2 || !is_u32(value[0]) || !value[1].is_string() ||
        !parse_kind(value[1].get<std::string>())) {
      return fail(key, "expected an item as [rid, kind]");
    }
    out = {value[0].get<std::uint32_t>(), *parse_kind(value[1].get<std::string>())};
    return true;
  }
  bool refs(const char* key, std::vector<MenuRef>& out) const {
    const Json* value = find(key);
    if (value == nullptr || !value->is_array()) return fail(key, "expected a list of [rid, kind]");
    for (const Json& item : *value) {
      MenuRef ref_value;
      if (!ref(item, key, ref_value)) return false;
      out.push_back(ref_value);
    }
    return true;
  }
};

Json ref_json(std::uint32_t rid, MenuKind kind) { return Json::array({rid, kind_name(kind)}); }

MenuAnswer refused(std::string error) { return {nullptr, std::move(error)}; }

// Finds the node named by rid and kind; both are required and the kind must be the node's own. The
// const_cast only drops what find_node added, since the tree passed in here is not const.
MenuNode* node_of(MenuTree& tree, const Reader& read) {
  std::uint32_t rid = 0;
  MenuKind kind{};
  if (!read.u32("rid", rid) || !read.kind("kind", kind)) return nullptr;
  return const_cast<MenuNode*>(find_node(tree, rid, kind, read.error));
}

// The items to put into menu `rid`, checked: they exist with the kind named, none is a Menu
// and none would make the menu hold itself.
bool check_items(const MenuTree& tree, std::uint32_t rid, const std::vector<MenuRef>& items,
                 std::string& error) {
  if (items.size() > kMenuMaxItems) {
    error = menu_items_bound_message();
    return false;
  }
  std::unordered_set<std::uint32_t> walked;  // an item held again gives the same answer
  for (const MenuRef& item : items) {
    if (find_node(tree, item.rid, item.kind, error) == nullptr) return false;
    if (item.kind == MenuKind::Menu) {
      error = "a Menu cannot be an item of another menu; use a Submenu";
      return false;
    }
    // Putting item into rid closes a loop when item already holds rid: with A holding B, adding A
    // to B is refused. A loop would have no end for code that follows the items down.
    if (walked.insert(item.rid).second && menu_holds(tree, item.rid, rid)) {
      error = "a menu cannot hold itself";
      return false;
    }
  }
  return true;
}

// Serves append, prepend and insert: no position means the end, and positions 0 up to the item
// count are allowed. With three items, 3 appends and 4 is refused. The same item may be put in
// more than once.
MenuAnswer insert_items(MenuTree& tree, const Reader& read, std::optional<std::size_t> at) {
  MenuNode* menu = node_of(tree, read);
  if (menu == nullptr) return refused(read.error);
  if (!is_container(menu->kind)) return refused("only a Menu or a Submenu holds items");
  std::vector<MenuRef> items;
  if (!read.refs("items", items)) return refused(read.error);
  std::size_t position = at.value_or(menu->items.size());
  if (position > menu->items.size()) {
    return refused("position " + std::to_string(position) + " is past the end of a menu with " +
                   std::to_string(menu->items.size()) + " items");
  }
  std::uint32_t rid = read.args["rid"].get<std::uint32_t>();
  // All items are checked before the first is added, so a refused list leaves the menu as it was.
  if (!check_items(tree, rid, items, read.error)) return refused(read.error);
  std::vector<std::uint32_t> rids;
  for (const MenuRef& item : items) rids.push_back(item.rid);
  const auto at_position = menu->items.begin() + static_cast<std::ptrdiff_t>(position);
  menu->items.insert(at_position, rids.begin(), rids.end());
  // Each menu that now holds more is measured as it would be, and put back when past a bound.
  if (std::string reason = menu_bound_refusal(tree, rid); !reason.empty()) {
    // The iterators are taken afresh because the insert may have moved the vector's storage. The
    // new items sit together from position on, so erasing that many restores the old order.
    const auto first = menu->items.begin() + static_cast<std::ptrdiff_t>(position);
    menu->items.erase(first, first + static_cast<std::ptrdiff_t>(rids.size()));
    return refused(std::move(reason));
  }
  return {nullptr, {}};
}

// The counter goes up before use and is kept in the tree, so each call gives a new number: from 4
// comes menu-item-5.
std::string generated_id(MenuTree& tree) {
  return "menu-item-" + std::to_string(++tree.generated_ids);
}

// Counts menus and items alike, held or not, and is asked before anything is added so that a group
// of nodes is made whole or not at all.
std::string resource_refusal(const MenuTree& tree, std::size_t adding) {
  if (tree.nodes.size() + adding <= kMenuMaxResources) return {};
  return "the page's menus hold at most " + std::to_string(kMenuMaxResources) +
         " menus and items at once; close the ones no longer needed";
}

// plugin:menu|new: {kind, options: {id, text, enabled, checked, accelerator, icon, item, items}}.
MenuAnswer create(MenuTree& tree, const Reader& read, const NextRid& next_rid) {
  // The node is completed in a local and enters the tree only after its options pass; a refusal
  // before that leaves no node behind. An option that does not suit the kind is refused, not
  // ignored.
  if (std::string reason = resource_refusal(tree, 1); !reason.empty()) return refused(reason);
  MenuNode node;
  if (!read.kind("kind", node.kind)) return refused(read.error);
  static const Json kNoOptions = Json::object();
  const Json* options_value = read.find("options");
  if (options_value != nullptr && !options_value->is_object())
    return refused((read.fail("options", "expected an object"), read.error));
  const Reader options{read.command, options_value ? *options_value : kNoOptions, read.error};
  if (options.find("id") != nullptr) {
    if (!options.text("id", node.id)) return refused(read.error);
  } else {
    node.id = generated_id(tree);
  }
  if (node.kind == MenuKind::Predefined) {
    std::string name;
    if (!options.text("item", name)) return refused(read.error);
    std::optional<PredefinedItem> item = parse_predefined(name);
    if (!item) {
      options.fail("item",
                   "unknown predefined item " + name +
                       "; expected Separator, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, "
                       "Maximize, Fullscreen, CloseWindow or Quit");
      return refused(read.error);
    }
    node.predefined = *item;
    // The standard label is set first, so a text option further down replaces it.
    node.text = std::string(predefined_text(*item));
  }
  if (options.find("text") != nullptr) {
    if (!has_text(node.kind)) return refused("a Menu has no text");
    if (!options.text("text", node.text)) return refused(read.error);
  }
  if (options.find("enabled") != nullptr) {
    if (!can_disable(node.kind))
      return refused("a " + std::string(kind_name(node.kind)) + " cannot be disabled");
    if (!options.boolean("enabled", node.enabled)) return refused(read.error);
  }
  if (options.find("checked") != nullptr) {
    if (node.kind != MenuKind::Check) return refused("only a Check item is checked");
    if (!options.boolean("checked", node.checked)) return refused(read.error);
  }
  if (options.find("accelerator") != nullptr) {
    if (!has_accelerator(node.kind))
      return refused("a " + std::string(kind_name(node.kind)) + " has no accelerator");
    std::string accelerator;
    if (!options.text("accelerator", accelerator)) return refused(read.error);
    if (!gtk_accelerator(accelerator)) return refused("invalid accelerator: " + accelerator);
    node.accelerator = accelerator;
  }
  if (options.find("icon") != nullptr) {
    if (node.kind != MenuKind::Icon) return refused("only an Icon item has an icon");
    std::uint32_t icon = 0;
    if (!options.u32("icon", icon)) return refused(read.error);
    // The tree knows no images, so the id is stored as given; icon_image draws nothing when no
    // image has it.
    node.icon = icon;
  }
  std::vector<MenuRef> items;
  if (options.find("items") != nullptr) {
    if (!is_container(node.kind)) return refused("only a Menu or a Submenu holds items");
    if (!options.refs("items", items)) return refused(read.error);
    // A new menu cannot hold itself: only the existence and the kinds are checked.
    if (!check_items(tree, 0, items, read.error)) return refused(read.error);
  }
  for (const MenuRef& item : items) node.items.push_back(item.rid);
  const std::uint32_t rid = next_rid();
  // id and holds_items are taken now because the node is moved into the tree below.
  std::string id = node.id;
  const bool holds_items = !node.items.empty();
  const bool added = tree.nodes.emplace(rid, std::move(node)).second;
  // menu_bound_refusal takes the tree and an id, so the node has to be in the tree before it can
  // be measured, and is erased again when past a bound. A node without items is not measured.
  if (std::string reason = added && holds_items ? menu_bound_refusal(tree, rid) : std::string();
      !reason.empty()) {
    tree.nodes.erase(rid);
    return refused(std::move(reason));
  }
  return {Json::array({rid, id}), {}};
}

// plugin:menu|create_default: an Edit and a Window submenu of predefined items.
MenuAnswer create_default(MenuTree& tree, const NextRid& next_rid) {
  // Children are added before their holder, since the holder's list needs their ids. If next_rid
  // counted from 1, Undo to Select All would be 1 to 7, Edit 8, the Window items 9 to 12, Window
  // 13 and the menu 14.
  const auto add = [&](MenuNode node) {
    if (node.id.empty()) node.id = generated_id(tree);
    const std::uint32_t rid = next_rid();
    tree.nodes.emplace(rid, std::move(node));
    return rid;
  };
  const auto predefined = [&](PredefinedItem item) {
    MenuNode node;
    node.kind = MenuKind::Predefined;
    node.predefined = item;
    node.text = std::string(predefined_text(item));
    return add(std::move(node));
  };
  const auto submenu = [&](std::string text, std::initializer_list<PredefinedItem> items) {
    MenuNode node;
    node.kind = MenuKind::Submenu;
    node.text = std::move(text);
    for (PredefinedItem item : items) node.items.push_back(predefined(item));
    return add(std::move(node));
  };
  using P = PredefinedItem;
  // The menu, its two submenus and their eleven items.
  if (std::string reason = resource_refusal(tree, 14); !reason.empty()) return refused(reason);
  MenuNode menu;
  menu.kind = MenuKind::Menu;
  menu.items.push_back(
      submenu("Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::SelectAll}));
  menu.items.push_back(submenu("Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}));
  menu.id = generated_id(tree);
  std::string id = menu.id;
  return {Json::array({add(std::move(menu)), id}), {}};
}

// Runs the commands that work on one node already in the tree. The node is found before the
// command is compared, so rid and kind are needed in each case; a getter and its setter share the
// test of the kind.
MenuAnswer query(MenuTree& tree, std::string_view command, const Reader& read) {
  MenuNode* node = node_of(tree, read);
  if (node == nullptr) return refused(read.error);
  const std::string kind(kind_name(node->kind));
  if (command == "items") {
    if (!is_container(node->kind)) return refused("only a Menu or a Submenu holds items");
    Json list = Json::array();
    // at finds each child, because close_menu_resource removes a closed id from every list.
    for (std::uint32_t child : node->items)
      list.push_back(ref_json(child, tree.nodes.at(child).kind));
    return {list, {}};
  }
  if (command == "get") {
    std::string id;
    if (!is_container(node->kind)) return refused("only a Menu or a Submenu holds items");
    if (!read.text("id", id)) return refused(read.error);
    std::optional<std::uint32_t> found =
        find_menu_item(tree, read.args["rid"].get<std::uint32_t>(), id);
    // No match is an answer of null, not an error.
    if (!found) return {nullptr, {}};
    return {ref_json(*found, tree.nodes.at(*found).kind), {}};
  }
  if (command == "remove") {
    if (!is_container(node->kind)) return refused("only a Menu or a Submenu holds items");
    const Json* item_value = read.find("item");
    MenuRef item;
    if (item_value == nullptr ? !read.fail("item", "expected an item as [rid, kind]")
                              : !read.ref(*item_value, "item", item))
      return refused(read.error);
    // Takes out the first place only when the menu holds the item more than once; the node itself
    // stays in the tree until it is closed and can be inserted again.
    auto at = std::find(node->items.begin(), node->items.end(), item.rid);
    if (at == node->items.end()) return refused("the item is not in this menu");
    node->items.erase(at);
    return {nullptr, {}};
  }
  if (command == "remove_at") {
    if (!is_container(node->kind)) return refused("only a Menu or a Submenu holds items");
    std::uint32_t position = 0;
    if (!read.u32("position", position)) return refused(read.error);
    // Past the end is answered with null, where insert refuses such a position. With two items, 1
    // removes the last and 2 removes nothing.
    if (position >= node->items.size()) return {nullptr, {}};
    const std::uint32_t removed = node->items[position];
    node->items.erase(node->items.begin() + position);
    return {ref_json(removed, tree.nodes.at(removed).kind), {}};
  }
  if (command == "text" || command == "set_text") {
    if (!has_text(node->kind)) return refused("a Menu has no text");
    if (command == "text") return {node->text, {}};
    if (!read.text("text", node->text)) return refused(read.error);
    return {nullptr, {}};
  }
  if (command == "is_enabled" || command == "set_enabled") {
    if (!can_disable(node->kind)) return refused("a " + kind + " cannot be disabled");
    if (command == "is_enabled") return {node->enabled, {}};
    if (!read.boolean("enabled", node->enabled)) return refused(read.error);
    return {nullptr, {}};
  }
  if (command == "is_checked" || command == "set_checked") {
    if (node->kind != MenuKind::Check) return refused("only a Check item is checked");
    if (command == "is_checked") return {node->checked, {}};
    if (!read.boolean("checked", node->checked)) return refused(read.error);
    return {nullptr, {}};
  }
  if (command == "set_accelerator") {
    if (!has_accelerator(node->kind)) return refused("a " + kind + " has no accelerator");
    const Json* value = read.find("accelerator");
    if (value == nullptr) {
      node->accelerator.reset();
      return {nullptr, {}};
    }
    std::string accelerator;
    if (!read.text("accelerator", accelerator)) return refused(read.error);
    if (!gtk_accelerator(accelerator)) return refused("invalid accelerator: " + accelerator);
    // The page's spelling is kept, not the GTK form, which was made only to test it; labelled
    // translates it when the menu is built.
    node->accelerator = accelerator;
    return {nullptr, {}};
  }
  if (command == "set_icon") {
    if (node->kind != MenuKind::Icon) return refused("only an Icon item has an icon");
    if (read.find("icon") == nullptr) {
      node->icon.reset();
      return {nullptr, {}};
    }
    std::uint32_t icon = 0;
    if (!read.u32("icon", icon)) return refused(read.error);
    node->icon = icon;
    return {nullptr, {}};
  }
  return refused("Command " + key_of(command) + " not found");
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view kind_name(MenuKind kind) {
  for (const auto& [value, name] : kKinds) {
    if (value == kind) return name;
  }
  return "MenuItem";
}

std::optional<MenuKind> parse_kind(std::string_view name) {
  for (const auto& [value, kind_text] : kKinds) {
    if (kind_text == name) return value;
  }
  return std::nullopt;
}

std::optional<PredefinedItem> parse_predefined(std::string_view name) {
  for (const PredefinedRow& row : kPredefined) {
    if (row.name == name) return row.item;
  }
  return std::nullopt;
}

std::string_view predefined_name(PredefinedItem item) {
  for (const PredefinedRow& row : kPredefined) {
    if (row.item == item) return row.name;
  }
  return "Separator";
}

std::string_view predefined_text(PredefinedItem item) {
  for (const PredefinedRow& row : kPredefined) {
    if (row.item == item) return row.text;
  }
  return "";
}

// Translates an accelerator such as CmdOrCtrl+Shift+S into GTK's form, here "<Control><Shift>s",
// or returns nothing when a part is unknown. Case does not matter, modifiers come first and the
// last part is the key; a key alone is accepted.
std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
  // The command key of other platforms maps to Control, so Cmd+C and Ctrl+C mean the same here.
  static constexpr std::pair<std::string_view, std::string_view> kModifiers[] = {
      {"cmdorctrl", "<Control>"}, {"commandorcontrol", "<Control>"},
      {"ctrl", "<Control>"},      {"control", "<Control>"},
      {"cmd", "<Control>"},       {"command", "<Control>"},
      {"shift", "<Shift>"},       {"alt", "<Alt>"},
      {"option", "<Alt>"},        {"super", "<Super>"},
      {"meta", "<Super>"}};
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"enter", "Return"},
      {"return", "Return"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"space", "space"},
      {"tab", "Tab"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"arrowup", "Up"},
      {"arrowdown", "Down"},
      {"arrowleft", "Left"},
      {"arrowright", "Right"},
      {"plus", "plus"},
      {"minus", "minus"},
      {"=", "equal"},
      {",", "comma"},
      {".", "period"},
      {"/", "slash"},
      {";", "semicolon"},
      {"-", "minus"}};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = accelerator.find('+', start);
    parts.emplace_back(
        accelerator.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // The + sign is always a separator, so Ctrl+ and Ctrl++ end in an empty part and are refused;
  // the key itself is written Plus.
  if (parts.empty() || parts.back().empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string word = lower(parts[i]);
    auto found = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                              [&](const auto& row) { return row.first == word; });
    if (found == std::end(kModifiers)) return std::nullopt;
    // A modifier named twice, also under two names, is written once: Ctrl+Cmd+C gives
    // "<Control>c".
    if (out.find(found->second) == std::string::npos) out += found->second;
  }
  const std::string key = lower(parts.back());
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return out + key;
  // Function keys F1 to F24. At most two digits reach stoi, so it cannot overflow; f05 becomes F5,
  // while F0 and F25 are refused.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
      std::all_of(key.begin() + 1, key.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int number = std::stoi(key.substr(1));
    if (number >= 1 && number <= 24) return out + "F" + std::to_string(number);
    return std::nullopt;
  }
  for (const auto& [name, gdk] : kKeys) {
    if (name == key) return out + std::string(gdk);
  }
  return std::nullopt;
}

// The kind the page names must match the node's own, so a page holding a wrong id learns of it
// before anything changes. error is written only when null is returned.
const MenuNode* find_node(const MenuTree& tree, std::uint32_t rid, MenuKind kind,
                          std::string& error) {
  auto found = tree.nodes.find(rid);
  if (found == tree.nodes.end()) {
    error = "bad resource ID";
    return nullptr;
  }
  if (found->second.kind != kind) {
    error = "the resource " + std::to_string(rid) + " is a " +
            std::string(kind_name(found->second.kind)) + ", not a " + std::string(kind_name(kind));
    return nullptr;
  }
  return &found->second;
}

// Closing a menu removes it from its holders but leaves its items in the tree, each to be closed
// by itself. False tells plugin:resources|close that the id is no menu.
bool close_menu_resource(MenuTree& tree, std::uint32_t rid) {
  if (tree.nodes.erase(rid) == 0) return false;
  // Every occurrence goes, in every menu, because items, remove_at and get call nodes.at on the
  // ids they find.
  for (auto& [owner, node] : tree.nodes) std::erase(node.items, rid);
  return true;
}

MenuAnswer run_menu_command(MenuTree& tree, std::string_view command, const Json& args,
                            const NextRid& next_rid) {
  std::string error;
  const Reader read{command, args, error};
  if (std::string reason = refused_menu_reason(command); !reason.empty()) return refused(reason);
  if (command == "new") return create(tree, read, next_rid);
  if (command == "create_default") return create_default(tree, next_rid);
  if (command == "append") return insert_items(tree, read, std::nullopt);
  if (command == "prepend") return insert_items(tree, read, 0);
  if (command == "insert") {
    std::uint32_t position = 0;
    if (!read.u32("position", position)) return refused(error);
    return insert_items(tree, read, position);
  }
  return query(tree, command, read);
}

// Checks all a popup needs without changing the tree: the node, its kind, the bounds, the window
// and the position, in that order. Nothing returned means error holds the reason.
std::optional<PopupRequest> parse_popup(const MenuTree& tree, const Json& args,
                                        std::string& error) {
  const Reader read{"popup", args, error};
  PopupRequest request;
  MenuKind kind{};
  if (!read.u32("rid", request.rid) || !read.kind("kind", kind)) return std::nullopt;
  if (find_node(tree, request.rid, kind, error) == nullptr) return std::nullopt;
  if (!is_container(kind)) {
    error = "only a Menu or a Submenu pops up";
    return std::nullopt;
  }
  if (std::string reason = popup_bound_refusal(tree, request.rid); !reason.empty()) {
    error = std::move(reason);
    return std::nullopt;
  }
  if (const Json* window = read.find("window")) {
    // The one window accepted is named main; a missing or null window passes as well.
    if (!window->is_string() || window->get<std::string>() != "main") {
      error = "window not found";
      return std::nullopt;
    }
  }
  if (const Json* at = read.find("at")) {
    // {x, y} in logical pixels, or the framework's tagged {Logical: {x, y}}.
    const Json* point = at;
    // Both forms lead to the same checks: {Logical: {x: 10, y: 20}} and {x: 10, y: 20} give 10 and
    // 20.
    if (at->is_object() && at->contains("Logical")) point = &(*at)["Logical"];
    if (!point->is_object() || !point->contains("x") || !point->contains("y") ||
        !(*point)["x"].is_number() || !(*point)["y"].is_number()) {
      read.fail("at", "expected a position {x, y} in logical pixels");
      return std::nullopt;
    }
    const double x = (*point)["x"].get<double>();
    const double y = (*point)["y"].get<double>();
    // No point of the page lies beyond a window's largest side; the bound keeps it within int.
    const auto in_reach = [](double v) { return v >= -kMaxWindowSide && v <= kMaxWindowSide; };
    if (!in_reach(x) || !in_reach(y)) {
      read.fail("at", "x and y must lie between -" + std::to_string(kMaxWindowSide) + " and " +
                          std::to_string(kMaxWindowSide) + " logical pixels");
      return std::nullopt;
    }
    // Both are set or neither, which popup relies on when it tests x alone; without at, the menu
    // opens at the pointer.
    request.x = x;
    request.y = y;
  }
  return request;
}

// Empty means the command may run; otherwise the configured reason is put after the words that
// name the command.
std::string refused_menu_reason(std::string_view command) {
  std::string_view reason = config::menu_command_refusal(command);
  if (reason.empty()) return {};
  return "Command " + key_of(command) + " is not supported by this shell: " + std::string(reason);
}

}  // namespace quorvel::shell
