/*
 * Picks one card recipe from a category, a density and a style preference. Recipes outside the
 * category's list or with too high a minimum density are dropped; if none is left, the
 * lowest-density recipes stand in. The survivors are ranked by preferred style, then by highest
 * minimum density, and the front one is returned.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "lumaro/planner.h"

namespace quorvel::lumaro {
namespace {

using AllowedIds = std::array<std::string_view, 3>;

// The order of the ids has no effect: they are only tested for membership.
AllowedIds allowed_recipe_ids(CardCategory category) {
  switch (category) {
    case CardCategory::Tech: return {"M04", "S05", "M01"};
    case CardCategory::Finance: return {"M04", "S05", "M09"};
    case CardCategory::Food: return {"M01", "S01", "M04"};
    case CardCategory::Travel: return {"M01", "S01", "M04"};
    case CardCategory::Quote: return {"S01", "S09", "M01"};
    case CardCategory::List: return {"M09", "M04", "S05"};
    case CardCategory::Comparison: return {"S05", "M04", "M09"};
    case CardCategory::Lifestyle: break;
  }
  return {"M01", "S01", "M04"};
}

// Recipes allowed for the category whose minimum density is at most `density`, in list
// order. A NaN density keeps nothing.
std::vector<CardRecipe> filter_allowed_recipes(const std::vector<CardRecipe>& recipes,
                                               CardCategory category, float density) {
  const AllowedIds allowed = allowed_recipe_ids(category);
  std::vector<CardRecipe> kept;
  for (const CardRecipe& recipe : recipes) {
    const bool is_allowed = std::find(allowed.begin(), allowed.end(), recipe.id) != allowed.end();
    if (is_allowed && recipe.min_density <= density) kept.push_back(recipe);
  }
  return kept;
}

// Every recipe at the lowest minimum density, in list order, whatever the category.
std::vector<CardRecipe> lowest_density_recipes(const std::vector<CardRecipe>& recipes) {
  float lowest = INFINITY;
  for (const CardRecipe& recipe : recipes) lowest = std::min(lowest, recipe.min_density);
  std::vector<CardRecipe> kept;
  for (const CardRecipe& recipe : recipes) {
    // The recipe that set the minimum differs from it by 0, so a non-empty list yields at least
    // one result and the planner's front() has an element.
    if (std::fabs(recipe.min_density - lowest) < 0.000001f) kept.push_back(recipe);
  }
  return kept;
}

}  // namespace

CardRecipe plan_lumaro_recipe(CardCategory category, float density, bool prefer_swiss) {
  const std::vector<CardRecipe> recipes = lumaro_recipes();
  std::vector<CardRecipe> kept = filter_allowed_recipes(recipes, category, density);
  // Finance at 0.3 keeps nothing, since its recipes start at 0.5, and goes on with M01 and S01.
  if (kept.empty()) kept = lowest_density_recipes(recipes);
  // Tech at 0.6 with prefer_swiss false keeps M01, M04 and S05: M04 wins, as S05 is swiss and M01
  // has a lower minimum.
  std::stable_sort(kept.begin(), kept.end(),
                   [prefer_swiss](const CardRecipe& a, const CardRecipe& b) {
                     const bool a_preferred = a.swiss == prefer_swiss;
                     const bool b_preferred = b.swiss == prefer_swiss;
                     if (a_preferred != b_preferred) return a_preferred;
                     return a.min_density > b.min_density;
                   });
  return kept.front();
}

}  // namespace quorvel::lumaro
