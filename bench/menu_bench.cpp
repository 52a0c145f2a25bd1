// The menu commands at the bounds of the page's menus, where each takes longest: an item added to
// a submenu that every other menu holds (each outermost menu measured), a search through a chain
// of submenus that each hold the one below twice, 32 levels deep, and the check of a pop-up that
// builds the most items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "shell/plugins/menu_tree.h"
#include "shell/plugins/menu_walk.h"

namespace {

using Json = nlohmann::json;
using namespace quorvel::shell;

struct Menus {
  MenuTree tree;
  std::uint32_t next = 1;

  Json run(std::string_view command, const Json& args) {
    MenuAnswer answer = run_menu_command(tree, command, args, [this] { return next++; });
    if (!answer.error.empty()) throw std::runtime_error(answer.error);
    return answer.value;
  }
  std::uint32_t make(const char* kind, Json items = nullptr) {
    Json options = Json::object();
    if (!items.is_null()) options["items"] = std::move(items);
    return run("new", {{"kind", kind}, {"options", options}}).at(0).get<std::uint32_t>();
  }
  static Json ref(std::uint32_t rid, const char* kind) { return Json::array({rid, kind}); }
};

// 499 places in a shared submenu, held by as many menus as the resource bound leaves: adding the
// 500th place measures every one of them.
void SharedSubmenuAtTheBound(benchmark::State& state) {
  Menus menus;
  Json items = Json::array();
  for (std::size_t i = 0; i < kMenuMaxItems - 2; ++i)
    items.push_back(Menus::ref(menus.make("MenuItem"), "MenuItem"));
  const std::uint32_t shared = menus.make("Submenu", items);
  const std::uint32_t extra = menus.make("MenuItem");
  while (menus.tree.nodes.size() < kMenuMaxResources)
    menus.make("Menu", Json::array({Menus::ref(shared, "Submenu")}));
  const Json append = {
      {"rid", shared}, {"kind", "Submenu"}, {"items", {Menus::ref(extra, "MenuItem")}}};
  const Json remove = {{"rid", shared}, {"kind", "Submenu"}, {"position", kMenuMaxItems - 2}};
  for (auto _ : state) {
    menus.run("append", append);
    menus.run("remove_at", remove);
  }
  state.counters["outermost menus"] = static_cast<double>(kMenuMaxResources - kMenuMaxItems);
}
BENCHMARK(SharedSubmenuAtTheBound)->Unit(benchmark::kMillisecond);

// The same with every outermost menu full of its own places: two plain items held in turn 497
// times beside the shared submenu, whose one place becomes two.
void FullMenusAtTheBound(benchmark::State& state) {
  Menus menus;
  const std::uint32_t item = menus.make("MenuItem");
  const std::uint32_t other = menus.make("MenuItem");
  const std::uint32_t shared =
      menus.make("Submenu", Json::array({Menus::ref(menus.make("MenuItem"), "MenuItem")}));
  const std::uint32_t extra = menus.make("MenuItem");
  Json items = Json::array({Menus::ref(shared, "Submenu")});
  for (std::size_t i = 0; i < kMenuMaxItems - 3; ++i)
    items.push_back(Menus::ref(i % 2 == 0 ? item : other, "MenuItem"));
  std::size_t outermost = 0;
  for (; menus.tree.nodes.size() < kMenuMaxResources; ++outermost) menus.make("Menu", items);
  const Json append = {
      {"rid", shared}, {"kind", "Submenu"}, {"items", {Menus::ref(extra, "MenuItem")}}};
  const Json remove = {{"rid", shared}, {"kind", "Submenu"}, {"position", 1}};
  for (auto _ : state) {
    menus.run("append", append);
    menus.run("remove_at", remove);
  }
  state.counters["outermost menus"] = static_cast<double>(outermost);
}
BENCHMARK(FullMenusAtTheBound)->Unit(benchmark::kMillisecond);

// A new menu that holds a submenu of 250 places 250 times.
void NewMenuOfOneSubmenu(benchmark::State& state) {
  Menus menus;
  Json items = Json::array();
  for (std::size_t i = 0; i < kMenuMaxItems / 2; ++i)
    items.push_back(Menus::ref(menus.make("MenuItem"), "MenuItem"));
  const std::uint32_t shared = menus.make("Submenu", items);
  const Json args = {
      {"kind", "Menu"},
      {"options",
       {{"items", Json(std::vector<Json>(kMenuMaxItems / 2, Menus::ref(shared, "Submenu")))}}}};
  for (auto _ : state) {
    const std::uint32_t made = menus.run("new", args).at(0).get<std::uint32_t>();
    close_menu_resource(menus.tree, made);
  }
}
BENCHMARK(NewMenuOfOneSubmenu)->Unit(benchmark::kMillisecond);

// 31 submenus each holding the one below twice, in a menu: 2^31 paths, 64 places.
void DoubledChainSearch(benchmark::State& state) {
  Menus menus;
  std::uint32_t below =
      menus.make("Submenu", Json::array({Menus::ref(menus.make("MenuItem"), "MenuItem")}));
  for (std::size_t level = 2; level < kMenuMaxDepth; ++level) {
    below = menus.make("Submenu",
                       Json::array({Menus::ref(below, "Submenu"), Menus::ref(below, "Submenu")}));
  }
  const std::uint32_t menu =
      menus.make("Menu", Json::array({Menus::ref(below, "Submenu"), Menus::ref(below, "Submenu")}));
  const Json get = {{"rid", menu}, {"kind", "Menu"}, {"id", "missing"}};
  for (auto _ : state) benchmark::DoNotOptimize(menus.run("get", get));
}
BENCHMARK(DoubledChainSearch)->Unit(benchmark::kMicrosecond);

// A pop-up of 1000 items from a menu of 205 places, and one refused at 1208.
void PopupCheck(benchmark::State& state) {
  Menus menus;
  Json items = Json::array();
  for (int i = 0; i < 200; ++i) items.push_back(Menus::ref(menus.make("MenuItem"), "MenuItem"));
  const std::uint32_t leaves = menus.make("Submenu", items);
  const Json leaf = Menus::ref(leaves, "Submenu");
  const std::uint32_t thrice = menus.make("Submenu", Json::array({leaf, leaf, leaf}));
  const Json three = Menus::ref(thrice, "Submenu");
  const std::uint32_t menu =
      menus.make("Menu", state.range(0) ? Json::array({three, three}) : Json::array({three}));
  const Json args = {{"rid", menu}, {"kind", "Menu"}};
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(parse_popup(menus.tree, args, error));
  }
}
BENCHMARK(PopupCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
