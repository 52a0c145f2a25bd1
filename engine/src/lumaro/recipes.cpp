/*
 * Returns the fixed set of six card recipes, three swiss and three not, with minimum densities
 * from 0.2 to 0.7.
 */
#include "lumaro/planner.h"

namespace quorvel::lumaro {

std::vector<CardRecipe> lumaro_recipes() {
  return {
      {"M01", "风格 1·单图大标题", 0.2f, false}, {"M04", "风格 1·多段信息卡", 0.5f, false},
      {"M09", "风格 1·高密度清单", 0.7f, false}, {"S01", "风格 2·极简居中", 0.2f, true},
      {"S05", "风格 2·网格分区", 0.5f, true},    {"S09", "风格 2·强对比排版", 0.7f, true},
  };
}

}  // namespace quorvel::lumaro
