// The page's menus where they share items and grow: chains whose paths double at every level,
// chains too deep for a call stack, and the bounds on one menu, on all of them and on a pop-up.
#include <gtest/gtest.h>

#include <string>

#include "shell/plugins/menu_tree.h"
#include "shell/plugins/menu_walk.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Gives each test an empty tree and drives it through run_menu_command. Where no command would
// build the wanted shape, a test writes the nodes itself. Sizes are then checked with menu_size
// and popup_size, and refusals by their full text.
class MenuBoundsTest : public testing::Test {
 protected:
  MenuTree tree;
  // Numbers handed to new menus and items. Nodes that a test writes by hand must keep clear of
  // them.
  std::uint32_t next = 1;

  MenuAnswer run(std::string_view command, const Json& args) {
    return run_menu_command(tree, command, args, [this] { return next++; });
  }
  // The expectation does not stop the test, so after a refusal the caller goes on with whatever
  // value the answer has.
  Json value(std::string_view command, const Json& args) {
    MenuAnswer answer = run(command, args);
    EXPECT_EQ(answer.error, "") << command << " " << args.dump().substr(0, 200);
    return answer.value;
  }
  std::uint32_t make(const char* kind, Json options = Json::object()) {
    Json made = value("new", {{"kind", kind}, {"options", std::move(options)}});
    // The number comes first in the answer. Numbering starts at 1, so 0 is free to mean that
    // nothing was made.
    return made.is_array() ? made.at(0).get<std::uint32_t>() : 0;
  }
  // The pair names an item to be added, and is also how "get" and "items" answer; at() and
  // adding() name the menu that a command works on.
  static Json ref(std::uint32_t rid, const char* kind) { return Json::array({rid, kind}); }
  static Json at(std::uint32_t rid, const char* kind) { return {{"rid", rid}, {"kind", kind}}; }
  static Json adding(std::uint32_t rid, const char* kind, Json items) {
    return {{"rid", rid}, {"kind", kind}, {"items", std::move(items)}};
  }
  // A braced list of one item stays a list of one.
  static Json adding(std::uint32_t rid, const char* kind, std::initializer_list<Json> items) {
    Json list = Json::array();
    for (const Json& item : items) list.push_back(item);
    return adding(rid, kind, std::move(list));
  }
  // A submenu of `count` plain items.
  std::uint32_t submenu_of(std::size_t count) {
    Json items = Json::array();
    for (std::size_t i = 0; i < count; ++i) items.push_back(ref(make("MenuItem"), "MenuItem"));
    // Inside another menu this counts as `count` + 1 items, the submenu itself included.
    return make("Submenu", {{"items", items}});
  }
  std::string popup_error(std::uint32_t rid, const char* kind) {
    std::string error;
    std::optional<PopupRequest> request = parse_popup(tree, at(rid, kind), error);
    return request ? "" : error;
  }
};

// Compared word for word, so a change of a bound or of its wording in the menu code must be
// repeated here.
const std::string kTooMany =
    "a menu holds at most 500 items, those of each submenu below it counted once";
const std::string kTooDeep = "menus nest at most 32 levels deep";
const std::string kPopupTooLarge =
    "the menu is too large to pop up: a pop-up shows at most 1000 items, a submenu held twice "
    "counted twice";

// Each submenu holds the one before it twice: 2^28 paths below the menu, 30 items in all.
TEST_F(MenuBoundsTest, ADoubledChainIsWalkedOnceForEachItem) {
  // The bottom submenu ends up with two plain items, the second one carrying the id that is looked
  // up later.
  std::uint32_t below = submenu_of(1);
  value("append", adding(below, "Submenu", {ref(make("MenuItem", {{"id", "leaf"}}), "MenuItem")}));
  std::uint32_t first = below;
  for (int level = 1; level < 28; ++level) {
    std::uint32_t submenu = make("Submenu");
    value("append", adding(submenu, "Submenu", {ref(below, "Submenu"), ref(below, "Submenu")}));
    below = submenu;
  }
  std::uint32_t menu = make("Menu", {{"items", {ref(below, "Submenu"), ref(below, "Submenu")}}});
  ASSERT_NE(menu, 0U);

  // A missing id forces the search through the whole menu; following each path separately would
  // mean 2^28 visits to the bottom.
  EXPECT_EQ(value("get", {{"rid", menu}, {"kind", "Menu"}, {"id", "missing"}}), nullptr);
  EXPECT_EQ(value("get", {{"rid", menu}, {"kind", "Menu"}, {"id", "leaf"}}).at(1), "MenuItem");
  // By now `below` is the topmost submenu and `first` the bottom one. Adding the top to the bottom
  // would close a loop.
  EXPECT_EQ(run("append", adding(first, "Submenu", {ref(below, "Submenu")})).error,
            "a menu cannot hold itself");
  EXPECT_EQ(popup_error(menu, "Menu"), kPopupTooLarge);
  // Two places in the bottom submenu, two in each of the 27 above it and two in the menu make 58;
  // the many paths to a submenu do not count its places again. The menu and its 28 submenus are 29
  // levels.
  EXPECT_EQ(menu_size(tree, menu, kMenuMaxItems).items, 2U + 27 * 2 + 2);
  EXPECT_EQ(menu_size(tree, menu, kMenuMaxItems).depth, 29U);
}

// Built straight into the tree: no command makes a chain past the depth bound, but every walk
// keeps its own stack and answers.
TEST_F(MenuBoundsTest, AChainAMillionDeepDoesNotOverflowTheStack) {
  constexpr std::uint32_t kDeep = 1'000'000;
  for (std::uint32_t rid = 1; rid <= kDeep; ++rid) {
    MenuNode& node = tree.nodes[rid];
    node.kind = rid == 1 ? MenuKind::Menu : MenuKind::Submenu;
    // The last node stays empty and ends the chain.
    if (rid < kDeep) node.items.push_back(rid + 1);
  }
  tree.nodes[kDeep].id = "bottom";
  // Keeps numbers given out by commands from landing on the chain.
  next = kDeep + 1;

  EXPECT_EQ(value("get", {{"rid", 1}, {"kind", "Menu"}, {"id", "missing"}}), nullptr);
  EXPECT_EQ(value("get", {{"rid", 1}, {"kind", "Menu"}, {"id", "bottom"}}), ref(kDeep, "Submenu"));
  // The chain leads from node 2 down to the last one, so the loop is found only at the far end. It
  // is reported ahead of the size bounds, which the chain breaks as well.
  EXPECT_EQ(run("append", adding(kDeep, "Submenu", {ref(2, "Submenu")})).error,
            "a menu cannot hold itself");
  tree.nodes[kDeep + 1].kind = MenuKind::MenuItem;
  // Both the item count and the depth are past their bounds; the count is the one reported.
  EXPECT_EQ(run("append", adding(kDeep, "Submenu", {ref(kDeep + 1, "MenuItem")})).error, kTooMany);
  EXPECT_TRUE(tree.nodes.at(kDeep).items.empty()) << "a refused item is put back";
  EXPECT_EQ(popup_error(1, "Menu"), kPopupTooLarge);
  EXPECT_TRUE(close_menu_resource(tree, kDeep / 2));
  // Closing a submenu must also take it out of the menu that holds it, or a number without a node
  // would remain there.
  EXPECT_TRUE(tree.nodes.at(kDeep / 2 - 1).items.empty());
}

TEST_F(MenuBoundsTest, MenusNestAtMost32LevelsCountedFromTheOutermostHolder) {
  // 31 submenus, each in the next: 31 levels.
  std::uint32_t chain = submenu_of(1);
  // Thirty wrappers around the first submenu give the 31 levels.
  for (int level = 1; level < 31; ++level) {
    chain = make("Submenu", {{"items", {ref(chain, "Submenu")}}});
  }
  ASSERT_EQ(menu_size(tree, chain, kMenuMaxItems).depth, 31U);
  std::uint32_t menu = make("Menu", {{"items", {ref(chain, "Submenu")}}});
  ASSERT_NE(menu, 0U) << "32 levels";
  EXPECT_EQ(
      run("new", {{"kind", "Submenu"}, {"options", {{"items", {ref(chain, "Submenu")}}}}}).error,
      "")
      << "a submenu of its own is 32 levels";

  // One more level refused, whether added at the top, in the middle, or below a holder.
  std::uint32_t holder = make("Submenu");
  std::uint32_t outer = make("Menu", {{"items", {ref(holder, "Submenu")}}});
  const std::size_t before = tree.nodes.size();
  EXPECT_EQ(
      run("new",
          {{"kind", "Menu"},
           {"options",
            {{"items", {ref(make("Submenu", {{"items", {ref(chain, "Submenu")}}}), "Submenu")}}}}})
          .error,
      kTooDeep);
  // The one node more is the submenu made for the argument: with 32 levels it is allowed and
  // stays. The menu around it would have been the 33rd level.
  EXPECT_EQ(tree.nodes.size(), before + 1) << "the refused menu is not kept";
  // Counted from `holder` this would be 32 levels and fit, but `outer` above it makes 33. The
  // check therefore has to look at the holders too, not just at the menu being changed.
  EXPECT_EQ(run("append", adding(holder, "Submenu", {ref(chain, "Submenu")})).error, kTooDeep);
  EXPECT_TRUE(tree.nodes.at(holder).items.empty());
  EXPECT_EQ(value("items", at(outer, "Menu")), Json::array({ref(holder, "Submenu")}));

  // The deepest submenu gains a submenu: every menu above it would pass 32.
  std::uint32_t bottom = chain;
  // Goes down until the only item is no longer a submenu, which is the submenu made first.
  while (tree.nodes.at(bottom).items.size() == 1 &&
         tree.nodes.at(tree.nodes.at(bottom).items[0]).kind == MenuKind::Submenu) {
    bottom = tree.nodes.at(bottom).items[0];
  }
  // Seen from `chain` the new submenu is level 32, seen from `menu` it is level 33. It is refused
  // although it is empty, so an empty submenu counts as a level.
  EXPECT_EQ(run("append", adding(bottom, "Submenu", {ref(make("Submenu"), "Submenu")})).error,
            kTooDeep);
  EXPECT_EQ(tree.nodes.at(bottom).items.size(), 1U);
}

TEST_F(MenuBoundsTest, AMenuHoldsAtMost500ItemsASharedSubmenuCountedOnce) {
  std::uint32_t shared = submenu_of(300);
  std::uint32_t other = submenu_of(150);
  // 300 + 1 and 150 + 1 items make the 452.
  std::uint32_t menu =
      make("Menu", {{"items", {ref(shared, "Submenu"), ref(other, "Submenu")}}});  // 452
  ASSERT_NE(menu, 0U);
  // The shared submenu again and again: a place each, its items once.
  Json again = Json::array();
  // Each repeat adds one place and none of the 300 items again: 452 + 48 = 500.
  for (int i = 0; i < 48; ++i) again.push_back(ref(shared, "Submenu"));
  value("append", adding(menu, "Menu", again));
  EXPECT_EQ(menu_size(tree, menu, kMenuMaxItems).items, 500U);

  struct Case {
    const char* what;
    std::uint32_t rid;
    const char* kind;
    Json items;
  };
  std::uint32_t item = make("MenuItem");
  Json many = Json::array();
  // The same plain item 501 times: unlike the contents of a shared submenu, each place counts.
  for (int i = 0; i < 501; ++i) many.push_back(ref(item, "MenuItem"));
  // In the second case the submenu itself would have just 151 items; it is refused because the
  // menu holding it would reach 501.
  const Case cases[] = {
      {"one more place in the menu", menu, "Menu", Json::array({ref(item, "MenuItem")})},
      {"one more item in a submenu it holds", other, "Submenu",
       Json::array({ref(item, "MenuItem")})},
      {"more than a menu holds in one call", make("Submenu"), "Submenu", many},
  };
  for (const Case& c : cases) {
    // Copied before the call, to show that a refusal leaves the items and their order as they
    // were.
    const std::vector<std::uint32_t> held = tree.nodes.at(c.rid).items;
    EXPECT_EQ(run("append", adding(c.rid, c.kind, c.items)).error, kTooMany) << c.what;
    EXPECT_EQ(tree.nodes.at(c.rid).items, held) << c.what;
  }
  // Taking a place out makes room again; the submenu of its own takes more.
  value("remove_at", {{"rid", menu}, {"kind", "Menu"}, {"position", 2}});
  // The place removed was one of the repeats of `shared`, so the menu fell to 499, and this item
  // in `other` brings it back to 500.
  value("append", adding(other, "Submenu", {ref(item, "MenuItem")}));
  EXPECT_EQ(menu_size(tree, menu, kMenuMaxItems).items, 500U);
}

TEST_F(MenuBoundsTest, AtMost2000MenusAndItemsExistAtOnce) {
  const std::string refusal =
      "the page's menus hold at most 2000 menus and items at once; close the ones no longer "
      "needed";
  value("create_default", Json::object());  // 14
  while (tree.nodes.size() < kMenuMaxResources - 1) make("MenuItem");
  // One place is left and the default menu needs 14. The refusal must leave none of them behind,
  // or the item made next would not bring the count to exactly the limit.
  EXPECT_EQ(run("create_default", Json::object()).error, refusal);
  std::uint32_t last = make("Check");
  ASSERT_NE(last, 0U);
  EXPECT_EQ(run("new", {{"kind", "MenuItem"}}).error, refusal);
  EXPECT_EQ(tree.nodes.size(), kMenuMaxResources);
  ASSERT_TRUE(close_menu_resource(tree, last));
  EXPECT_NE(make("MenuItem"), 0U);
}

TEST_F(MenuBoundsTest, APopupBuildsAtMost1000ItemsEachPathCounted) {
  std::uint32_t items = submenu_of(200);
  std::uint32_t thrice =
      make("Submenu",
           {{"items",
             {ref(items, "Submenu"), ref(items, "Submenu"), ref(items, "Submenu")}}});  // 3 * 201
  std::uint32_t once = make("Menu", {{"items", {ref(thrice, "Submenu")}}});
  std::uint32_t twice = make("Menu", {{"items", {ref(thrice, "Submenu"), ref(thrice, "Submenu")}}});
  // Three times 201 is 603, and `thrice` itself makes 604. Held twice that is 1208, past the 1000
  // of a pop-up.
  EXPECT_EQ(popup_size(tree, once, kPopupMaxItems).items, 604U);
  EXPECT_EQ(popup_error(once, "Menu"), "");
  EXPECT_EQ(popup_error(thrice, "Submenu"), "");
  EXPECT_EQ(popup_error(twice, "Menu"), kPopupTooLarge);
  // Counted once each: 2 places in the menu, 3 in `thrice` and 200 items.
  EXPECT_EQ(menu_size(tree, twice, kMenuMaxItems).items, 205U) << "the tree itself is small";

  // Exactly at the bound, and one past it: five submenus of 199 items each show 1000.
  std::uint32_t block = submenu_of(199);
  Json five = Json::array();
  for (int i = 0; i < 5; ++i) five.push_back(ref(block, "Submenu"));
  std::uint32_t full = make("Menu", {{"items", five}});
  ASSERT_EQ(popup_size(tree, full, kPopupMaxItems).items, 1000U);
  EXPECT_EQ(popup_error(full, "Menu"), "") << "1000 items";
  // The append is accepted because the menu itself has only 205 items; the pop-up, which counts
  // each of the five blocks in full, gets to 1001.
  value("append", adding(full, "Menu", {ref(make("MenuItem"), "MenuItem")}));
  EXPECT_EQ(popup_error(full, "Menu"), kPopupTooLarge) << "1001 items";

  // Past 32 levels, as no command builds it: a submenu in each of 40.
  for (std::uint32_t rid = 5001; rid <= 5040; ++rid) {
    // The numbers lie far above those given out so far. The chain has just 39 items below its
    // menu, so the depth alone can be the reason for the refusal.
    tree.nodes[rid].kind = rid == 5001 ? MenuKind::Menu : MenuKind::Submenu;
    if (rid < 5040) tree.nodes[rid].items.push_back(rid + 1);
  }
  EXPECT_EQ(popup_error(5001, "Menu"),
            "the menu is too deep to pop up: menus nest at most 32 levels deep");
  // From 5009 to 5040 there are exactly 32 nodes, the most that is allowed.
  EXPECT_EQ(popup_error(5009, "Submenu"), "") << "32 levels";
}

}  // namespace
}  // namespace quorvel::shell
