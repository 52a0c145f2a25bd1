// Routing of bridge messages that need no window: the permission check, the plug-in table,
// plug-ins that are not registered and bare names to the command layer.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "shell/tests/test_files.h"

namespace quorvel::config {
// Declared by hand instead of through a header, so the signature must match the definition the
// tests are linked with.
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::shell {
namespace {

// Sends one message through `route_bridge_message` and returns what its callback received. The
// callback writes to a local by reference, so this helper only suits commands that answer before
// the call returns. Without an answer the EXPECT fails and the caller gets the error "unanswered"
// instead of reading an empty optional, so a table can go on to its next row.
commands::Answer route(Shell& shell, const std::string& cmd, const std::string& args = "{}") {
  std::optional<commands::Answer> answer;
  route_bridge_message(shell, cmd, args, [&](commands::Answer a) { answer = std::move(a); });
  EXPECT_TRUE(answer) << cmd << " was not answered at once";
  return answer.value_or(commands::Answer::error("unanswered"));
}

TEST(BridgeRouter, AnswersWithoutAWindow) {
  Shell shell(config::build_app_context(config::fixture_frontend_assets()));
  struct Case {
    const char* cmd;
    const char* args;
    commands::Answer answer;
  };
  // All rows run against the same shell, so what one row changes is there for the next. The two
  // `plugin:fs` commands are refused at different stages: `read_file` by its name,
  // `read_text_file` only for its path, because nothing has allowed /etc/hostname. In the same way
  // `plugin:menu|new` gets as far as its arguments and fails on the missing `kind`.
  const Case cases[] = {
      {"plugin:window|set_title", "{\"title\":\"x\"}",
       commands::Answer::error("Command plugin:window|set_title not allowed by ACL")},
      {"plugin:fs|read_file", "{\"path\":\"/etc/hostname\"}",
       commands::Answer::error("Command plugin:fs|read_file not allowed by ACL")},
      {"plugin:menu|new", "{}",
       commands::Answer::error(
           "invalid args `kind` for command `plugin:menu|new`: expected a string")},
      {"plugin:menu|set_as_window_menu", "{}",
       commands::Answer::error("Command plugin:menu|set_as_window_menu is not supported by this "
                               "shell: the window has no native menu bar")},
      {"plugin:tray|new", "{}", commands::Answer::error("Command plugin:tray|new not found")},
      {"plugin:fs|read_text_file", "{\"path\":\"/etc/hostname\"}",
       commands::Answer::error("forbidden path: /etc/hostname")},
      {"plugin:fs|read_text_file", "[]",
       commands::Answer::error(
           "invalid args for command `plugin:fs|read_text_file`: expected an object")},
      {"plugin:app|version", "{}", commands::Answer::value("\"0.1.1\"")},
      {"plugin:app|identifier", "{}", commands::Answer::value("\"com.quorvel.app\"")},
      {"plugin:event|listen", "{\"event\":\"llm-chunk-1\",\"handler\":7}",
       commands::Answer::value("7")},
      {"no_such_command", "{}", commands::Answer::error("Command no_such_command not found")},
      // The shell's own clipboard write: its arguments are checked before the clipboard is
      // looked for, and a shell without a display says so.
      {"write_article_clipboard", "[]",
       commands::Answer::error(
           "invalid args for command `write_article_clipboard`: expected an object")},
      {"write_article_clipboard", "{\"html\":\"<p>a</p>\",\"text\":\"a\"}",
       commands::Answer::error("clipboard unavailable: no display")},
      // The shell's own tool-tip hide answers without a web view too.
      {"hide_tooltip", "{}", commands::Answer::value("null")},
      {"release_compositing", "{}", commands::Answer::value("null")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route(shell, c.cmd, c.args), c.answer) << c.cmd;
  }
  // Relies on the `plugin:event|listen` row above: its answer 7 repeats the handler id, and this
  // shows that the name was recorded in the shell as well.
  EXPECT_TRUE(shell.listeners.has_listener("llm-chunk-1"));
  // The space makes the name invalid, so the same command that answered 7 must now fail.
  commands::Answer bad_name =
      route(shell, "plugin:event|listen", "{\"event\":\"a b\",\"handler\":8}");
  EXPECT_FALSE(bad_name.ok);
  EXPECT_TRUE(bad_name.text.starts_with("invalid event name: a b"));
  // Nothing has allowed /tmp/x either, yet the answer must name `contents`: a missing argument is
  // reported ahead of the forbidden path.
  commands::Answer missing = route(shell, "plugin:fs|write_text_file", "{\"path\":\"/tmp/x\"}");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.text.find("contents"), std::string::npos) << missing.text;
  // The first object lacks `html`, the second has a number for `text`. Both must fail as
  // arguments; "clipboard unavailable" here would mean the clipboard was looked for too early.
  for (const char* args : {"{\"text\":\"a\"}", "{\"html\":\"<p>a</p>\",\"text\":1}"}) {
    commands::Answer refused = route(shell, "write_article_clipboard", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.starts_with("invalid args")) << refused.text;
  }
}

TEST(BridgeRouter, BareNamesReachTheCommandLayer) {
  Shell shell(config::build_app_context(config::fixture_frontend_assets()));
  commands::Answer themes = route(shell, "list_themes");
  ASSERT_TRUE(themes.ok) << themes.text;
  // Only the start of the JSON list is compared, so themes can be added or reordered without
  // touching this test.
  EXPECT_TRUE(themes.text.starts_with("[{\"id\":"));
  // The empty object leaves out the one argument the error has to name, `themeId`.
  commands::Answer detail = route(shell, "get_theme_detail", "{}");
  EXPECT_FALSE(detail.ok);
  EXPECT_NE(detail.text.find("themeId"), std::string::npos) << detail.text;
}

// The page's word for its colour theme is what the next start's window colour is made from.
TEST(BridgeRouter, KeepsThePageThemeForTheNextStart) {
  TempFolder folder("window-theme-XXXXXX");
  ASSERT_FALSE(folder.path.empty());
  Shell shell(config::build_app_context(config::fixture_frontend_assets()));
  // The test does not create the `app` folder, so the first accepted theme has to create it before
  // the file can be written.
  shell.theme_hint_path = (folder.path / "app" / "window-theme").string();
  const std::string refused = "keep_window_theme: theme must be \"dark\" or \"light\"";
  struct Case {
    const char* args;
    commands::Answer answer;
    const char* kept;  // the hint file's text afterwards
  };
  // The order of the rows matters, as they share one hint file: the two refused rows expect the
  // "dark\n" that the row before them left. In the third row the JSON escape decodes to a real
  // line break, so the value equals the file's text and is still refused; only the bare word
  // counts. The last row returns to light, which the checks after the loop depend on.
  const Case cases[] = {
      {"{\"theme\":\"light\"}", commands::Answer::value("null"), "light\n"},
      {"{\"theme\":\"dark\"}", commands::Answer::value("null"), "dark\n"},
      {"{\"theme\":\"dark\\n\"}", commands::Answer::error(refused), "dark\n"},
      {"{\"theme\":\"sepia\"}", commands::Answer::error(refused), "dark\n"},
      {"{\"theme\":\"light\"}", commands::Answer::value("null"), "light\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route(shell, "keep_window_theme", c.args), c.answer) << c.args;
    EXPECT_EQ(file_contents(shell.theme_hint_path), c.kept) << c.args;
  }
  // The theme held in memory has to follow the last accepted word too, not just the file.
  EXPECT_EQ(shell.drawn_theme, PageTheme::Light);
  // A number fails while the argument is read, so the message differs from `refused`, and the file
  // keeps its last good value.
  commands::Answer number = route(shell, "keep_window_theme", "{\"theme\":1}");
  EXPECT_FALSE(number.ok);
  EXPECT_TRUE(number.text.starts_with("invalid args `theme`")) << number.text;
  EXPECT_EQ(file_contents(shell.theme_hint_path), "light\n");
}

}  // namespace
}  // namespace quorvel::shell
