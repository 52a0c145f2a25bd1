#include "shell/plugins/system_theme.h"

namespace quorvel::shell {

std::string_view window_theme(std::optional<config::ThemeChoice> configured,
                              const SystemThemeHints& system) {
  if (configured) return *configured == config::ThemeChoice::Dark ? "dark" : "light";
  if (system.portal_color_scheme == 1U) return "dark";
  if (system.portal_color_scheme == 2U) return "light";
  // No preference from the portal: GTK's switch, or a theme that is dark by name
  // ("Adwaita-dark", "Adwaita:dark").
  const std::string_view name = system.gtk_theme_name;
  const bool dark_name = name.ends_with("-dark") || name.ends_with(":dark") ||
                         name.ends_with("-Dark") || name.ends_with(":Dark");
  return system.gtk_prefers_dark || dark_name ? "dark" : "light";
}

}  // namespace quorvel::shell
