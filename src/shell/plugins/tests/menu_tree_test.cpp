// The page's menus without a window: what each command's arguments build, the tree of items,
// their ids and the refusals.
#include "shell/plugins/menu_tree.h"

#include <gtest/gtest.h>

#include <set>

#include "config/app_context.h"
#include "config/menu_commands.h"

namespace quorvel::config {
// Declared by hand instead of through a header, so name and parameters must match the definition
// that is linked in; a mismatch shows only at link time. The last test of this file calls it to
// build an AppContext.
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// googletest constructs this fixture anew for each TEST_F, so every test starts with an empty tree
// and the first resource id again. The helpers all end in run(); value() and error() add the
// expectation of success or refusal.
class MenuTreeTest : public testing::Test {
 protected:
  MenuTree tree;
  // Handed out one by one through the callback in run(). Because it starts at 100 in each test,
  // expected texts may name an id outright, as 103 for the fourth resource that a test makes.
  std::uint32_t next = 100;

  // The callback gives the current number and then counts on, so the command decides when an id is
  // taken. It captures the fixture and is used only during this call.
  MenuAnswer run(std::string_view command, const Json& args) {
    return run_menu_command(tree, command, args, [this] { return next++; });
  }
  // A refusal is recorded but does not stop the test: the answer's value is returned all the same,
  // and the message names the command and its arguments.
  Json value(std::string_view command, const Json& args) {
    MenuAnswer answer = run(command, args);
    EXPECT_EQ(answer.error, "") << command << " " << args.dump();
    return answer.value;
  }
  // The counterpart of value(): it fails when the command succeeds, and returns the text so that
  // the caller can compare the exact wording.
  std::string error(std::string_view command, const Json& args) {
    MenuAnswer answer = run(command, args);
    EXPECT_NE(answer.error, "") << command << " " << args.dump();
    return answer.error;
  }
  // "new" answers a pair of resource id and item id; only the first is kept here. If the command
  // was refused and its value is no array, at(0) throws, which ends the test as a failure.
  std::uint32_t make(const char* kind, Json options = Json::object()) {
    Json made = value("new", {{"kind", kind}, {"options", options}});
    return made.at(0).get<std::uint32_t>();
  }
  // The [rid, kind] pair by which commands take items and list them. It starts with a number, so a
  // braced list of such pairs becomes a JSON array; pairs that started with a string would be read
  // as an object.
  Json ref(std::uint32_t rid, const char* kind) { return Json::array({rid, kind}); }
};

TEST_F(MenuTreeTest, NewBuildsEachKindFromItsOptions) {
  Json item = value(
      "new",
      {{"kind", "MenuItem"},
       {"options",
        {{"id", "save"}, {"text", "Save"}, {"enabled", false}, {"accelerator", "CmdOrCtrl+S"}}}});
  // 100 is the first number of the counter, and "save" comes back as it was given.
  EXPECT_EQ(item, Json::array({100, "save"}));
  const MenuNode& node = tree.nodes.at(100);
  EXPECT_EQ(node.text, "Save");
  EXPECT_FALSE(node.enabled);
  // The node keeps the accelerator as the page wrote it. The GTK form, here <Control>s, is what
  // gtk_accelerator makes of that text.
  EXPECT_EQ(node.accelerator, "CmdOrCtrl+S");

  std::uint32_t check = make("Check", {{"text", "Wrap"}, {"checked", true}});
  EXPECT_TRUE(tree.nodes.at(check).checked);
  std::uint32_t copy = make("Predefined", {{"item", "Copy"}});
  EXPECT_EQ(tree.nodes.at(copy).predefined, PredefinedItem::Copy);
  // No text was passed for this item; its label comes from the predefined action itself.
  EXPECT_EQ(tree.nodes.at(copy).text, "Copy");
  std::uint32_t sub = make("Submenu", {{"text", "More"}, {"items", {ref(check, "Check")}}});
  // The submenu stores bare resource ids, without the kinds that were passed along, so a child's
  // kind has to be looked up in tree.nodes.
  EXPECT_EQ(tree.nodes.at(sub).items, std::vector<std::uint32_t>{check});

  // Without an id each item gets one of its own.
  Json first = value("new", {{"kind", "MenuItem"}});
  // Null options count the same as absent ones.
  Json second = value("new", {{"kind", "MenuItem"}, {"options", nullptr}});
  EXPECT_NE(first.at(1), second.at(1));
  EXPECT_FALSE(first.at(1).get<std::string>().empty());
}

TEST_F(MenuTreeTest, NewRefusesOptionsTheKindDoesNotHave) {
  // This menu has two uses: it is the item that a Submenu must refuse, and it is the single node
  // that the count at the end expects.
  std::uint32_t menu = make("Menu");
  struct Case {
    Json args;
    const char* error;
  };
  // Resource 999 is never handed out here, so it stands for an unknown item. The first, second,
  // sixth and last cases check that the message names the argument at fault as well as the
  // command.
  const Case cases[] = {
      {{{"kind", "Window"}},
       "invalid args `kind` for command `plugin:menu|new`: unknown kind Window; expected "
       "Menu, Submenu, MenuItem, Check, Icon or Predefined"},
      {Json::object(), "invalid args `kind` for command `plugin:menu|new`: expected a string"},
      {{{"kind", "Menu"}, {"options", {{"text", "x"}}}}, "a Menu has no text"},
      {{{"kind", "MenuItem"}, {"options", {{"checked", true}}}}, "only a Check item is checked"},
      {{{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+Shift"}}}},
       "invalid accelerator: Ctrl+Shift"},
      {{{"kind", "Predefined"}, {"options", {{"item", "About"}}}},
       "invalid args `item` for command `plugin:menu|new`: unknown predefined item About; "
       "expected Separator, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, "
       "Fullscreen, CloseWindow or Quit"},
      {{{"kind", "MenuItem"}, {"options", {{"items", Json::array()}}}},
       "only a Menu or a Submenu holds items"},
      {{{"kind", "Submenu"}, {"options", {{"items", {ref(menu, "Menu")}}}}},
       "a Menu cannot be an item of another menu; use a Submenu"},
      {{{"kind", "Submenu"}, {"options", {{"items", {ref(999, "MenuItem")}}}}}, "bad resource ID"},
      {{{"kind", "MenuItem"}, {"options", {{"text", 3}}}},
       "invalid args `text` for command `plugin:menu|new`: expected a string"},
  };
  // run() is called directly, so a case that wrongly succeeds shows as one mismatch between an
  // empty error and the expected text.
  for (const Case& c : cases) {
    MenuAnswer answer = run("new", c.args);
    EXPECT_EQ(answer.error, c.error) << c.args.dump();
  }
  // A node stored before its options were checked would raise this count, up to 11 if all ten
  // cases left one behind.
  EXPECT_EQ(tree.nodes.size(), 1U) << "a refused item is not kept";
}

TEST_F(MenuTreeTest, ItemsGoInOrderAndComeOutAgain) {
  std::uint32_t menu = make("Menu");
  std::uint32_t a = make("MenuItem", {{"id", "a"}});
  std::uint32_t b = make("MenuItem", {{"id", "b"}});
  std::uint32_t c = make("Check", {{"id", "c"}});
  std::uint32_t sub = make("Submenu", {{"id", "sub"}});
  std::uint32_t deep = make("MenuItem", {{"id", "deep"}});
  // The address alone is all that "items" needs, so the same arguments serve for each listing of
  // this menu.
  const Json at_menu = {{"rid", menu}, {"kind", "Menu"}};
  value("append", {{"rid", menu}, {"kind", "Menu"}, {"items", {ref(a, "MenuItem")}}});
  value("prepend", {{"rid", menu}, {"kind", "Menu"}, {"items", {ref(c, "Check")}}});
  // At this point the menu holds c and a. Position 1 is the place before a, which gives c, b, a.
  value("insert",
        {{"rid", menu}, {"kind", "Menu"}, {"position", 1}, {"items", {ref(b, "MenuItem")}}});
  // deep is put into the submenu before the submenu enters the menu, so the menu never holds deep
  // directly. The lookup by id further down can find it only by going through sub.
  value("append", {{"rid", sub}, {"kind", "Submenu"}, {"items", {ref(deep, "MenuItem")}}});
  value("append", {{"rid", menu}, {"kind", "Menu"}, {"items", {ref(sub, "Submenu")}}});
  EXPECT_EQ(value("items", at_menu), Json::array({ref(c, "Check"), ref(b, "MenuItem"),
                                                  ref(a, "MenuItem"), ref(sub, "Submenu")}));

  // get looks below submenus too; an unknown id is null.
  EXPECT_EQ(value("get", {{"rid", menu}, {"kind", "Menu"}, {"id", "deep"}}), ref(deep, "MenuItem"));
  // A lookup that finds nothing is a normal answer, not an error, so value() is used here.
  EXPECT_EQ(value("get", {{"rid", menu}, {"kind", "Menu"}, {"id", "none"}}), nullptr);

  // Removing by position answers the item that was taken out, as its pair, which leaves b, a, sub.
  EXPECT_EQ(value("remove_at", {{"rid", menu}, {"kind", "Menu"}, {"position", 0}}),
            ref(c, "Check"));
  // Three items are left, so 9 lies past the end. That answers null, whereas "insert" refuses a
  // position past the end with an error.
  EXPECT_EQ(value("remove_at", {{"rid", menu}, {"kind", "Menu"}, {"position", 9}}), nullptr);
  // Taking an item out of a menu does not close it. The second attempt is refused because the item
  // is not in the menu, not as a bad resource ID, so the resource itself is still known.
  value("remove", {{"rid", menu}, {"kind", "Menu"}, {"item", ref(a, "MenuItem")}});
  EXPECT_EQ(error("remove", {{"rid", menu}, {"kind", "Menu"}, {"item", ref(a, "MenuItem")}}),
            "the item is not in this menu");
  EXPECT_EQ(value("items", at_menu), Json::array({ref(b, "MenuItem"), ref(sub, "Submenu")}));

  // A closed resource leaves every menu that held it.
  EXPECT_TRUE(close_menu_resource(tree, b));
  // The first close dropped the resource, so the second finds nothing and reports false.
  EXPECT_FALSE(close_menu_resource(tree, b));
  EXPECT_EQ(value("items", at_menu), Json::array({ref(sub, "Submenu")}));
}

// The item sits in menus made before and after it, twice in one, and in a submenu; closing it
// leaves each of them with the rest in order.
TEST_F(MenuTreeTest, AClosedItemLeavesEveryMenuThatHeldIt) {
  // The order of creation matters. first gets id 100 and item 102, while sub and later get 103 and
  // 104, so a close that looked only at menus with higher ids than the item would leave it in
  // first.
  std::uint32_t first = make("Menu");
  std::uint32_t keep = make("MenuItem");
  std::uint32_t item = make("Check");
  std::uint32_t sub = make("Submenu", {{"items", {ref(item, "Check"), ref(keep, "MenuItem")}}});
  std::uint32_t later = make("Menu");
  value("append", {{"rid", first}, {"kind", "Menu"}, {"items", {ref(keep, "MenuItem")}}});
  // The item stands at both ends with the submenu between, so stopping after one match would leave
  // the second copy behind.
  value("append", {{"rid", later},
                   {"kind", "Menu"},
                   {"items", {ref(item, "Check"), ref(sub, "Submenu"), ref(item, "Check")}}});
  // The older menu receives the newer item only now and holds item, keep before the close.
  value("prepend", {{"rid", first}, {"kind", "Menu"}, {"items", {ref(item, "Check")}}});

  // A failed close would make the listings below meaningless, so the test stops here in that case.
  ASSERT_TRUE(close_menu_resource(tree, item));
  const std::pair<Json, Json> held[] = {
      {{{"rid", first}, {"kind", "Menu"}}, Json::array({ref(keep, "MenuItem")})},
      {{{"rid", sub}, {"kind", "Submenu"}}, Json::array({ref(keep, "MenuItem")})},
      {{{"rid", later}, {"kind", "Menu"}}, Json::array({ref(sub, "Submenu")})},
  };
  for (const auto& [menu, items] : held) EXPECT_EQ(value("items", menu), items) << menu.dump();
  // keep was made without an id, so the generated one is read from its node. In this menu it is
  // reached only through the submenu, which shows that the remaining links still work.
  EXPECT_EQ(value("get", {{"rid", later}, {"kind", "Menu"}, {"id", tree.nodes.at(keep).id}}),
            ref(keep, "MenuItem"));
  EXPECT_EQ(error("text", {{"rid", item}, {"kind", "Check"}}), "bad resource ID");
}

TEST_F(MenuTreeTest, TheTreeRefusesWhatWouldBreakIt) {
  std::uint32_t menu = make("Menu");
  std::uint32_t outer = make("Submenu");
  std::uint32_t inner = make("Submenu");
  std::uint32_t item = make("MenuItem");
  // With inner inside outer, putting outer into inner would close a ring of two menus. The first
  // case below tries that, the second the ring of one menu that holds itself.
  value("append", {{"rid", outer}, {"kind", "Submenu"}, {"items", {ref(inner, "Submenu")}}});
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // The ids are menu 100, outer 101, inner 102 and item 103, which explains the number in the text
  // about the wrong kind. A plain item refuses "append" even with an empty list, and a pair
  // without its kind is refused before the item is used. For "insert", position 1 is already too
  // far in a menu that is still empty.
  const Case cases[] = {
      {"append",
       {{"rid", inner}, {"kind", "Submenu"}, {"items", {ref(outer, "Submenu")}}},
       "a menu cannot hold itself"},
      {"append",
       {{"rid", inner}, {"kind", "Submenu"}, {"items", {ref(inner, "Submenu")}}},
       "a menu cannot hold itself"},
      {"append",
       {{"rid", outer}, {"kind", "Submenu"}, {"items", {ref(menu, "Menu")}}},
       "a Menu cannot be an item of another menu; use a Submenu"},
      {"append",
       {{"rid", item}, {"kind", "MenuItem"}, {"items", Json::array()}},
       "only a Menu or a Submenu holds items"},
      {"append",
       {{"rid", menu}, {"kind", "Menu"}, {"items", {ref(item, "Check")}}},
       "the resource 103 is a MenuItem, not a Check"},
      {"append",
       {{"rid", menu}, {"kind", "Menu"}, {"items", {Json::array({item})}}},
       "invalid args `items` for command `plugin:menu|append`: expected an item as [rid, kind]"},
      {"insert",
       {{"rid", menu}, {"kind", "Menu"}, {"position", 1}, {"items", {ref(item, "MenuItem")}}},
       "position 1 is past the end of a menu with 0 items"},
      {"text", {{"rid", 999}, {"kind", "MenuItem"}}, "bad resource ID"},
      {"text", {{"rid", menu}, {"kind", "Menu"}}, "a Menu has no text"},
      {"is_checked", {{"rid", item}, {"kind", "MenuItem"}}, "only a Check item is checked"},
      {"set_enabled",
       {{"rid", item}, {"kind", "MenuItem"}, {"enabled", "no"}},
       "invalid args `enabled` for command `plugin:menu|set_enabled`: expected a boolean"},
      {"set_accelerator",
       {{"rid", item}, {"kind", "MenuItem"}, {"accelerator", "Hyper+X"}},
       "invalid accelerator: Hyper+X"},
      {"set_icon",
       {{"rid", item}, {"kind", "MenuItem"}, {"icon", 1}},
       "only an Icon item has an icon"},
  };
  for (const Case& c : cases) {
    // All cases share one tree, so each refusal must leave it as it was; a change made by one case
    // could alter the outcome of the next.
    EXPECT_EQ(error(c.command, c.args), c.error) << c.command << " " << c.args.dump();
  }
  // Both were targets of refused commands. A child linked in before the checks were finished would
  // show up here.
  EXPECT_TRUE(tree.nodes.at(inner).items.empty());
  EXPECT_TRUE(tree.nodes.at(menu).items.empty());
}

TEST_F(MenuTreeTest, StateCommandsReadWhatTheyWrote) {
  std::uint32_t check = make("Check", {{"text", "Wrap"}});
  const Json at = {{"rid", check}, {"kind", "Check"}};
  // Works on a copy, so the address itself stays free of extra keys and can be used for the
  // reading commands in between.
  auto with = [&](const char* key, Json v) {
    Json args = at;
    args[key] = std::move(v);
    return args;
  };
  value("set_text", with("text", "Wrap lines"));
  EXPECT_EQ(value("text", at), "Wrap lines");
  value("set_enabled", with("enabled", false));
  EXPECT_EQ(value("is_enabled", at), false);
  value("set_checked", with("checked", true));
  EXPECT_EQ(value("is_checked", at), true);
  value("set_accelerator", with("accelerator", "Alt+F4"));
  // The stored text is read straight from the node and is still in the page's spelling.
  EXPECT_EQ(tree.nodes.at(check).accelerator, "Alt+F4");
  value("set_accelerator", with("accelerator", nullptr));
  // Null takes the accelerator away: the node then holds no value, which differs from holding an
  // empty text.
  EXPECT_FALSE(tree.nodes.at(check).accelerator);
}

TEST_F(MenuTreeTest, TheDefaultMenuHoldsTheEditAndWindowActions) {
  Json made = value("create_default", Json::object());
  // The answer starts with the resource id, as that of "new" does. The reference stays good
  // because nothing is added to or removed from the tree afterwards.
  const MenuNode& menu = tree.nodes.at(made.at(0).get<std::uint32_t>());
  ASSERT_EQ(menu.kind, MenuKind::Menu);
  // The two items are indexed below, so a different count has to stop the test first.
  ASSERT_EQ(menu.items.size(), 2U);
  const MenuNode& edit = tree.nodes.at(menu.items[0]);
  EXPECT_EQ(edit.text, "Edit");
  std::vector<std::string> names;
  for (std::uint32_t rid : edit.items) {
    // Turns the stored actions back into names, so that one comparison covers both the choice and
    // the order. The separator is a predefined item like the others and takes a place in the list.
    names.emplace_back(predefined_name(tree.nodes.at(rid).predefined));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Undo", "Redo", "Separator", "Cut", "Copy", "Paste",
                                             "SelectAll"}));
  EXPECT_EQ(tree.nodes.at(menu.items[1]).text, "Window");
}

TEST(MenuAccelerator, TurnsIntoGtkAccelerators) {
  // Modifiers become bracketed names in front of the key, whatever their case: "Ctrl+Shift+Z"
  // gives <Control><Shift>z. Letters turn to lower case, function keys do not. Ctrl and Cmd both
  // mean Control, so "Ctrl+Cmd+Q" has it once.
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+S", "<Control>s"},
      {"Ctrl+Shift+Z", "<Control><Shift>z"},
      {"alt+F4", "<Alt>F4"},
      {"Super+Space", "<Super>space"},
      {"CommandOrControl+Plus", "<Control>plus"},
      {"Ctrl+Cmd+Q", "<Control>q"},
      {"PageDown", "Page_Down"},
      {"F24", "F24"},
  };
  for (const auto& [given, gtk] : cases) EXPECT_EQ(gtk_accelerator(given), gtk) << given;
  // Each text breaks one rule: no key, modifiers without a key, an unknown modifier, function keys
  // outside F1 to F24, two letters as one key. The plus sign separates the parts, so alone it
  // names no key; that key is spelled Plus.
  for (const char* bad : {"", "Ctrl+", "Ctrl+Shift", "Hyper+A", "F25", "F0", "Ctrl+AB", "+"}) {
    EXPECT_FALSE(gtk_accelerator(bad)) << bad;
  }
}

TEST_F(MenuTreeTest, PopupNeedsAMenuAndTakesALogicalPoint) {
  std::uint32_t menu = make("Menu");
  std::uint32_t item = make("MenuItem");
  std::string error;
  std::optional<PopupRequest> plain =
      parse_popup(tree, {{"rid", menu}, {"kind", "Menu"}, {"window", "main"}}, error);
  ASSERT_TRUE(plain) << error;
  // Without "at" the request carries no point, which is not the same as the point 0, 0.
  EXPECT_FALSE(plain->x);
  std::optional<PopupRequest> placed = parse_popup(
      tree, {{"rid", menu}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 12}, {"y", 30.5}}}}}},
      error);
  ASSERT_TRUE(placed) << error;
  EXPECT_EQ(placed->x, 12);
  EXPECT_EQ(placed->y, 30.5);
  // Here x and y stand directly under "at", without the "Logical" wrapper of the request before;
  // both forms are taken. The limits themselves are still allowed.
  std::optional<PopupRequest> edge = parse_popup(
      tree, {{"rid", menu}, {"kind", "Menu"}, {"at", {{"x", -32767}, {"y", 32767}}}}, error);
  ASSERT_TRUE(edge) << error;
  EXPECT_EQ(edge->x, -32767);
  const std::pair<Json, const char*> refused[] = {
      {{{"rid", menu}, {"kind", "Menu"}, {"window", "other"}}, "window not found"},
      {{{"rid", item}, {"kind", "MenuItem"}}, "only a Menu or a Submenu pops up"},
      {{{"rid", menu}, {"kind", "Menu"}, {"at", {{"x", 1}}}},
       "invalid args `at` for command `plugin:menu|popup`: expected a position {x, y} in "
       "logical pixels"},
      // Beyond int: its conversion for the menu's place would be undefined.
      {{{"rid", menu}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 1e300}, {"y", 0}}}}}},
       "invalid args `at` for command `plugin:menu|popup`: x and y must lie between -32767 and "
       "32767 logical pixels"},
      {{{"rid", menu}, {"kind", "Menu"}, {"at", {{"x", 0}, {"y", -32767.5}}}},
       "invalid args `at` for command `plugin:menu|popup`: x and y must lie between -32767 and "
       "32767 logical pixels"},
  };
  for (const auto& [args, text] : refused) {
    // The text is shared by all cases, and the last two expect the same one. Without the reset, an
    // error left from the first of them would let the second pass.
    error.clear();
    EXPECT_FALSE(parse_popup(tree, args, error));
    EXPECT_EQ(error, text) << args.dump();
  }
}

TEST_F(MenuTreeTest, MenuBarsAndTheMacOnlyCommandsAreRefusedWithTheReason) {
  // A real menu is passed here and nothing at all to the app menu command, yet both get the same
  // reason, so the refusal does not depend on the arguments.
  EXPECT_EQ(error("set_as_window_menu", {{"rid", make("Menu")}, {"kind", "Menu"}}),
            "Command plugin:menu|set_as_window_menu is not supported by this shell: the window "
            "has no native menu bar");
  EXPECT_EQ(error("set_as_app_menu", Json::object()),
            "Command plugin:menu|set_as_app_menu is not supported by this shell: the window has "
            "no native menu bar");
  for (const char* command : {"set_as_help_menu_for_nsapp", "set_as_windows_menu_for_nsapp"}) {
    EXPECT_EQ(error(command, Json::object()), "Command plugin:menu|" + std::string(command) +
                                                  " is not supported by this shell: it exists "
                                                  "only on macOS");
  }
}

// The table of menu commands names exactly the menu keys that the permission table grants.
TEST(MenuCommandTable, NamesEveryGrantedMenuCommand) {
  config::AppContext context = config::build_app_context(config::fixture_frontend_assets());
  std::set<std::string> granted;
  for (const auto& [key, entries] : context.authority.table.allowed) {
    // 12 is the length of "plugin:menu|", so "plugin:menu|popup" leaves "popup", the form in which
    // the command table lists its names.
    if (key.starts_with("plugin:menu|")) granted.insert(key.substr(12));
  }
  std::set<std::string> listed;
  for (const config::MenuCommand& command : config::menu_command_table()) {
    listed.emplace(command.name);
  }
  EXPECT_EQ(listed, granted);
  // Equal sets could both have lost the same name; the fixed count catches that. Adding or
  // removing a command means changing the table, the grants and this number together.
  EXPECT_EQ(listed.size(), 22U);
}

}  // namespace
}  // namespace quorvel::shell
