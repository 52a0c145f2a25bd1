/*
 * Turns a size sent by the page into whole logical pixels, or into a text that says why it was
 * refused. The kind is settled first, then each side is checked and scaled, and the range is
 * tested last on the rounded result.
 */
#include "shell/plugins/window_geometry.h"

#include <cmath>

namespace quorvel::shell {

std::variant<LogicalSize, std::string> read_window_size(const nlohmann::json& value, int scale,
                                                        int min_side) {
  // Exactly one key is required, so begin() below is the whole input and an object with both kinds
  // is refused.
  if (!value.is_object() || value.size() != 1) {
    return std::string(
        "expected {\"Logical\": {width, height}} or {\"Physical\": {width, height}}");
  }
  auto entry = value.begin();
  bool logical = entry.key() == "Logical";
  if (!logical && entry.key() != "Physical") {
    return "unknown size kind " + entry.key() + ", expected Logical or Physical";
  }
  const nlohmann::json& size = entry.value();
  double sides[2] = {0, 0};
  const char* names[2] = {"width", "height"};
  for (int i = 0; i < 2; ++i) {
    auto side = size.is_object() ? size.find(names[i]) : size.end();
    if (!size.is_object() || side == size.end() || !side->is_number()) {
      return std::string("missing number `") + names[i] + "`";
    }
    double number = side->get<double>();
    // Tests the JSON type, not the value, so 800.0 is refused too.
    if (!logical && !side->is_number_integer()) {
      return std::string("`") + names[i] + "` of a physical size must be a whole number";
    }
    if (!std::isfinite(number)) return std::string("`") + names[i] + "` is not a finite number";
    // A physical 2401 at scale 2 becomes 1200.5, later rounded to 1201; a scale of 0 or less
    // counts as 1.
    sides[i] = logical ? number : number / (scale > 0 ? scale : 1);
  }
  // Clamped first so that the rounding stays within int.
  auto whole = [](double side) {
    return static_cast<int>(std::lround(std::fmax(-1, std::fmin(side, 1e9))));
  };
  LogicalSize out{whole(sides[0]), whole(sides[1])};
  // The unrounded sides are tested as well, because -0.4 rounds to 0 and would pass a `min_side`
  // of 0.
  if (sides[0] < 0 || sides[1] < 0 || out.width < min_side || out.height < min_side ||
      out.width > kMaxWindowSide || out.height > kMaxWindowSide) {
    return "width and height must lie between " + std::to_string(min_side) + " and " +
           std::to_string(kMaxWindowSide) + " logical pixels";
  }
  return out;
}

}  // namespace quorvel::shell
