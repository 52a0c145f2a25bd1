// Layout recipe and short title for a series of social cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::lumaro {

enum class CardCategory { Tech, Lifestyle, Finance, Food, Travel, Quote, List, Comparison };

struct CardRecipe {
  std::string id;
  std::string label;
  float min_density = 0.0f;
  bool swiss = false;
  bool operator==(const CardRecipe&) const = default;
};

std::vector<CardRecipe> lumaro_recipes();

CardCategory parse_card_category(std::string_view text);

CardRecipe plan_lumaro_recipe(CardCategory category, float density, bool prefer_swiss);

std::string derive_short_title(std::string_view title);

}  // namespace quorvel::lumaro
