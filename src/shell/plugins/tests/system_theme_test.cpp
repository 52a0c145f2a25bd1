/*
 * A table of window settings and system hints goes through window_theme, which must give "light"
 * or "dark": the window's own choice beats the hints, portal values 1 and 2 come next, and 0 or no
 * value leaves the decision to the GTK hints.
 */
#include "shell/plugins/system_theme.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(WindowTheme, FollowsTheWindowSettingThenThePortalThenGtk) {
  using config::ThemeChoice;
  struct Case {
    std::optional<ThemeChoice> configured;
    SystemThemeHints system;
    std::string_view theme;
  };
  const Case cases[] = {
      {ThemeChoice::Light, {1U, "Adwaita-dark", true}, "light"},
      {ThemeChoice::Dark, {2U, "Adwaita", false}, "dark"},
      {std::nullopt, {1U, "Adwaita", false}, "dark"},
      {std::nullopt, {2U, "Adwaita-dark", true}, "light"},
      {std::nullopt, {0U, "Adwaita", true}, "dark"},
      {std::nullopt, {std::nullopt, "Adwaita-dark", false}, "dark"},
      {std::nullopt, {std::nullopt, "Adwaita:dark", false}, "dark"},
      {std::nullopt, {std::nullopt, "Adwaita", false}, "light"},
      {std::nullopt, {std::nullopt, "", false}, "light"},
  };
  for (const Case& c : cases) {
    // A failing row prints 9 where the portal gave no value.
    EXPECT_EQ(window_theme(c.configured, c.system), c.theme)
        << c.system.gtk_theme_name << " portal " << c.system.portal_color_scheme.value_or(9);
  }
}

}  // namespace
}  // namespace quorvel::shell
