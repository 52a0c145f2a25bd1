// `keep_window_theme`: the page tells the shell its colour theme whenever it applies one. The
// shell's pop-ups (a select's list, tool tips) and dialogs take the matching variant of the
// toolkit's theme, and the theme is kept for the next start's window colour. The page says it
// itself because the web view reports a page's theme colour only with a composited frame, and a
// view drawing in software may draw none for a whole session.
#include <cstdio>

#include "plugin_commands.h"
#include "shell.h"

namespace quorvel::shell {
namespace {

void keep_window_theme(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* name = string_arg(args, "theme", "keep_window_theme", resolve);
  if (name == nullptr) return;
  if (*name != "dark" && *name != "light") {
    answer_error(resolve, "keep_window_theme: theme must be \"dark\" or \"light\"");
    return;
  }
  follow_page_theme(shell, *name == "dark" ? PageTheme::Dark : PageTheme::Light);
  answer_json(resolve, nullptr);
}

}  // namespace

void prefer_dark_widgets(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();  // none without a display
  if (settings == nullptr) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void follow_page_theme(Shell& shell, PageTheme theme) {
  prefer_dark_widgets(theme == PageTheme::Dark);
  if (shell.drawn_theme == theme) return;
  if (store_theme_hint(shell.theme_hint_path, theme)) {
    shell.drawn_theme = theme;
  } else {
    std::fprintf(stderr, "quorvel: the window's start colour could not be kept in %s\n",
                 shell.theme_hint_path.c_str());
  }
}

std::vector<PluginCommand> window_theme_commands() {
  return {{"keep_window_theme", keep_window_theme}};
}

}  // namespace quorvel::shell
