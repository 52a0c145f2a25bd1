/*
 * Pins down the recipe list, the mapping from words to card categories, the choice of a recipe and
 * the shortening of titles. The planner functions are called directly and need no setup or order
 * between tests. Most rules are held in parameter tables, where neighbouring rows differ in one
 * respect to show which rule decides. Unknown words and unusual densities have defined results
 * rather than errors.
 */
#include "lumaro/planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quorvel::lumaro {
namespace {

TEST(LumaroRecipes, ListsTheSixRecipesInOrder) {
  const std::vector<CardRecipe> expected = {
      {"M01", "风格 1·单图大标题", 0.2f, false}, {"M04", "风格 1·多段信息卡", 0.5f, false},
      {"M09", "风格 1·高密度清单", 0.7f, false}, {"S01", "风格 2·极简居中", 0.2f, true},
      {"S05", "风格 2·网格分区", 0.5f, true},    {"S09", "风格 2·强对比排版", 0.7f, true},
  };
  EXPECT_EQ(lumaro_recipes(), expected);
}

TEST(LumaroRecipes, EachCallBuildsAFreshList) {
  std::vector<CardRecipe> first = lumaro_recipes();
  // Changing and clearing one returned list must not reach the next call, which would happen if
  // callers shared one stored list.
  first[0].id = "changed";
  first.clear();
  EXPECT_EQ(lumaro_recipes().size(), 6u);
  EXPECT_EQ(lumaro_recipes()[0].id, "M01");
}

struct CategoryCase {
  std::string text;
  CardCategory category;
};

class ParseCategory : public testing::TestWithParam<CategoryCase> {};

TEST_P(ParseCategory, MapsTheWord) {
  EXPECT_EQ(parse_card_category(GetParam().text), GetParam().category) << GetParam().text;
}

// The whole word must match: "TECH" is accepted, but " tech" with a blank and "techno" are not.
// Anything unrecognised, including empty or ill-formed text, becomes Lifestyle.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseCategory,
    testing::Values(
        CategoryCase{"tech", CardCategory::Tech}, CategoryCase{"TECH", CardCategory::Tech},
        CategoryCase{" tech", CardCategory::Lifestyle},
        CategoryCase{"tech ", CardCategory::Lifestyle}, CategoryCase{"技术", CardCategory::Tech},
        CategoryCase{"科技", CardCategory::Tech}, CategoryCase{"Finance", CardCategory::Finance},
        CategoryCase{"财经", CardCategory::Finance}, CategoryCase{"金融", CardCategory::Finance},
        CategoryCase{"food", CardCategory::Food}, CategoryCase{"美食", CardCategory::Food},
        CategoryCase{"TRAVEL", CardCategory::Travel}, CategoryCase{"旅行", CardCategory::Travel},
        CategoryCase{"quote", CardCategory::Quote}, CategoryCase{"金句", CardCategory::Quote},
        CategoryCase{"语录", CardCategory::Quote}, CategoryCase{"List", CardCategory::List},
        CategoryCase{"清单", CardCategory::List},
        CategoryCase{"comparison", CardCategory::Comparison},
        CategoryCase{"对比", CardCategory::Comparison},
        CategoryCase{"lifestyle", CardCategory::Lifestyle},
        CategoryCase{"生活", CardCategory::Lifestyle}, CategoryCase{"", CardCategory::Lifestyle},
        CategoryCase{"techno", CardCategory::Lifestyle},
        CategoryCase{"\xff", CardCategory::Lifestyle}));

// One request and the id of the recipe it must give. The density is the one asked for, which the
// planner holds against each recipe's own minimum.
struct PlanCase {
  CardCategory category;
  float density;
  bool prefer_swiss;
  std::string recipe_id;
};

class PlanRecipe : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanRecipe, ChoosesTheRecipe) {
  const PlanCase& c = GetParam();
  const CardRecipe chosen = plan_lumaro_recipe(c.category, c.density, c.prefer_swiss);
  EXPECT_EQ(chosen.id, c.recipe_id) << "category " << static_cast<int>(c.category) << " density "
                                    << c.density << " swiss " << c.prefer_swiss;
}

// Comparisons with NaN are false, so no recipe's minimum counts as reached and the fallback is
// expected: M01, or S01 when the swiss style is preferred.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A recipe must suit the category and have a minimum no higher than the density; among those the
// preferred style comes first, then the highest minimum. For List, 0.7 reaches M09's 0.7, while
// 0.69999 falls back to M04 at 0.5. The preference is not a filter: Tech at 0.3 gives M01 even
// when swiss is preferred. If nothing is left, the first recipe of the preferred style is used,
// whatever the category.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRecipe,
    testing::Values(
        PlanCase{CardCategory::Tech, 0.6f, false, "M04"},
        PlanCase{CardCategory::Tech, 0.6f, true, "S05"},
        PlanCase{CardCategory::Tech, 0.3f, false, "M01"},
        PlanCase{CardCategory::Tech, 0.3f, true, "M01"},   // only allowed recipe low enough
        PlanCase{CardCategory::Tech, 0.1f, false, "M01"},  // fallback
        PlanCase{CardCategory::Tech, 0.1f, true, "S01"},
        PlanCase{CardCategory::Comparison, 0.1f, false, "M01"},  // fallback ignores category
        PlanCase{CardCategory::Comparison, 0.1f, true, "S01"},
        PlanCase{CardCategory::Finance, kNaN, false, "M01"},
        PlanCase{CardCategory::Finance, kNaN, true, "S01"},
        PlanCase{CardCategory::Quote, 0.25f, false, "M01"},
        PlanCase{CardCategory::Quote, 0.25f, true, "S01"},
        PlanCase{CardCategory::Quote, 1.0f, true, "S09"},  // highest density first
        PlanCase{CardCategory::Quote, 1.0f, false, "M01"},
        PlanCase{CardCategory::Lifestyle, 0.2f, true, "S01"},  // minimum is inclusive
        PlanCase{CardCategory::Lifestyle, 0.19999f, true, "S01"},
        PlanCase{CardCategory::Lifestyle, 0.9f, false, "M04"},
        PlanCase{CardCategory::List, 0.7f, false, "M09"},
        PlanCase{CardCategory::List, 0.69999f, false, "M04"},
        PlanCase{CardCategory::List, 0.7f, true, "S05"},
        PlanCase{CardCategory::List, 0.4f, true, "S01"},  // nothing kept: fallback
        PlanCase{CardCategory::Finance, 0.8f, false, "M09"},
        PlanCase{CardCategory::Food, -1.0f, false, "M01"},
        PlanCase{CardCategory::Travel, kInf, true, "S01"},
        PlanCase{CardCategory::Comparison, kInf, false, "M09"}));

TEST(PlanRecipe, ReturnsTheWholeRecipe) {
  // The table above compares ids alone; this checks that the name, density and style flag come
  // back with the id.
  const CardRecipe chosen = plan_lumaro_recipe(CardCategory::Tech, 0.6f, true);
  EXPECT_EQ(chosen, (CardRecipe{"S05", "风格 2·网格分区", 0.5f, true}));
}

struct TitleCase {
  std::string title;
  std::string short_title;
};

class ShortTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ShortTitle, DerivesIt) {
  EXPECT_EQ(derive_short_title(GetParam().title), GetParam().short_title) << GetParam().title;
}

// Blanks and punctuation go first, then opening words, then filler words, and the rest is cut to
// ten characters. Each opening word is tested once, in list order: for 怎么如何做菜, 如何 is tried while
// 怎么 still stands in front, so removing 怎么 leaves 如何做菜. Filler words go one after another: taking
// 的 out of 东京全的攻略 forms 全攻略, which a later pass removes. The cut counts characters, not bytes, so
// "ab" uses two of the ten places.
INSTANTIATE_TEST_SUITE_P(
    Titles, ShortTitle,
    testing::Values(
        TitleCase{"", ""}, TitleCase{" \t,，。！？\u3000.!:;、：； ", ""},
        TitleCase{"春眠不觉晓处处闻啼鸟夜来", "春眠不觉晓处处闻啼鸟"},  // twelve characters
        TitleCase{"春 眠\u3000不\n觉", "春眠不觉"}, TitleCase{"如何，学习 写作？", "学习写作"},
        TitleCase{"2025最新咖啡", "最新咖啡"},  // 最新 is tested before 2025
        TitleCase{"最新2025咖啡", "咖啡"}, TitleCase{"如何怎么做菜", "做菜"},  // both in list order
        TitleCase{"怎么如何做菜", "如何做菜"},  // 如何's turn has passed
        TitleCase{"如何如何做菜", "如何做菜"},  // each word once
        TitleCase{"为什么深度彻底从零", ""},
        TitleCase{"做菜如何", "做菜如何"},  // only at the front
        TitleCase{"我的了啊呢吧猫", "我猫"}, TitleCase{"东京旅行全攻略", "东京旅行"},
        TitleCase{"东京全的攻略", "东京"},  // deleting 的 makes 全攻略
        TitleCase{"指指南南", "指南"},      // one pass per word
        TitleCase{"手把手的指南", ""}, TitleCase{"abcdefghijkl", "abcdefghij"},
        TitleCase{"ab春眠不觉晓处处闻啼鸟", "ab春眠不觉晓处处闻"},
        TitleCase{"\xff\xfe猫", "\uFFFD\uFFFD猫"}));

}  // namespace
}  // namespace quorvel::lumaro
