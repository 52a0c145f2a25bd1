/*
 * Rows of JSON text, scale and smallest side are parsed and handed to read_window_size. A row with
 * a size expects that LogicalSize back; a row without one expects a reason that is not empty.
 */
#include "shell/plugins/window_geometry.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(WindowGeometry, ReadsLogicalAndPhysicalSizes) {
  struct Case {
    const char* json;
    int scale;
    // With 0 a size of 0 by 0 passes, while -5 is still refused.
    int min_side;
    std::optional<LogicalSize> size;  // none: refused
  };
  // Only physical sizes are divided by the scale: 2400 at scale 2 gives 1200, but the logical
  // 1200.4 at scale 2 just rounds to 1200.
  const Case cases[] = {
      {R"({"Logical":{"width":1200,"height":800}})", 1, 1, LogicalSize{1200, 800}},
      {R"({"Logical":{"width":1200.4,"height":799.6}})", 2, 1, LogicalSize{1200, 800}},
      {R"({"Physical":{"width":2400,"height":1600}})", 2, 1, LogicalSize{1200, 800}},
      {R"({"Physical":{"width":1000,"height":700}})", 1, 1, LogicalSize{1000, 700}},
      {R"({"Logical":{"width":0,"height":0}})", 1, 0, LogicalSize{0, 0}},
      {R"({"Logical":{"width":0,"height":600}})", 1, 1, std::nullopt},
      {R"({"Logical":{"width":-5,"height":600}})", 1, 0, std::nullopt},
      {R"({"Logical":{"width":1e300,"height":600}})", 1, 1, std::nullopt},
      {R"({"Logical":{"width":40000,"height":600}})", 1, 1, std::nullopt},
      {R"({"Physical":{"width":10.5,"height":600}})", 1, 1, std::nullopt},
      {R"({"Logical":{"width":"900","height":600}})", 1, 1, std::nullopt},
      {R"({"Logical":{"width":900}})", 1, 1, std::nullopt},
      {R"({"Device":{"width":900,"height":600}})", 1, 1, std::nullopt},
      {R"({"width":900,"height":600})", 1, 1, std::nullopt},
      {R"([900,600])", 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    auto read = read_window_size(nlohmann::json::parse(c.json), c.scale, c.min_side);
    if (c.size) {
      // The reason is fetched only when the assertion fails, so std::get does not throw on a row
      // that passes.
      ASSERT_TRUE(std::holds_alternative<LogicalSize>(read))
          << c.json << ": " << std::get<std::string>(read);
      EXPECT_EQ(std::get<LogicalSize>(read), *c.size) << c.json;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.json;
      EXPECT_FALSE(std::get<std::string>(read).empty());
    }
  }
}

}  // namespace
}  // namespace quorvel::shell
