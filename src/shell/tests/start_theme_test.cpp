#include "shell/start_theme.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>

#include "shell/tests/test_files.h"

namespace quorvel::shell {
namespace {

namespace fs = std::filesystem;

bool same(const StartColour& a, const StartColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// --bg-primary of a theme block of the page's style sheet, as 0xRRGGBB.
unsigned page_bg_primary(const std::string& css, const std::string& block_start) {
  const std::size_t block = css.find(block_start + " {");
  if (block == std::string::npos) return 0;
  std::smatch match;
  const std::string rest = css.substr(block, css.find('}', block) - block);
  if (!std::regex_search(rest, match, std::regex("--bg-primary: #([0-9a-f]{6});"))) return 0;
  return static_cast<unsigned>(std::stoul(match[1].str(), nullptr, 16));
}

StartColour rgb(unsigned value) {
  return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0,
          1.0};
}

TEST(StartColour, IsThePagesBackgroundOfTheThemeItDrewLast) {
  const std::string css = file_contents(QUORVEL_WEB_STYLES);
  const StartColour dark = rgb(page_bg_primary(css, ":root"));
  const StartColour light = rgb(page_bg_primary(css, ":root[data-theme='light']"));
  ASSERT_FALSE(same(dark, light)) << "the style sheet's two backgrounds were not found";
  EXPECT_TRUE(same(page_background(PageTheme::Dark), dark));
  EXPECT_TRUE(same(page_background(PageTheme::Light), light));

  struct Case {
    std::optional<std::array<std::uint8_t, 4>> configured;
    std::optional<PageTheme> last_drawn;
    StartColour colour;
  };
  const Case cases[] = {
      {std::nullopt, PageTheme::Light, light},
      {std::nullopt, PageTheme::Dark, dark},
      // First start: the page draws its default theme, dark.
      {std::nullopt, std::nullopt, dark},
      // A configured background wins over the page's theme.
      {std::array<std::uint8_t, 4>{255, 0, 51, 255}, PageTheme::Dark, {1.0, 0.0, 0.2, 1.0}},
  };
  for (const Case& c : cases) {
    const StartColour got = start_colour(c.configured, c.last_drawn);
    EXPECT_TRUE(same(got, c.colour)) << got.red << " " << got.green << " " << got.blue;
  }
}

TEST(StartColour, ThemeColourIsReadByLuminance) {
  EXPECT_EQ(theme_of_colour(0x1a / 255.0, 0x1a / 255.0, 0x2e / 255.0), PageTheme::Dark);
  EXPECT_EQ(theme_of_colour(0xf8 / 255.0, 0xf9 / 255.0, 0xfa / 255.0), PageTheme::Light);
  // Pure green is bright and pure blue dark, though each is one full channel.
  EXPECT_EQ(theme_of_colour(0, 1, 0), PageTheme::Light);
  EXPECT_EQ(theme_of_colour(0, 0, 1), PageTheme::Dark);
}

TEST(ThemeHint, TextIsOneWordOnALine) {
  struct Case {
    std::string_view text;
    std::optional<PageTheme> theme;
  };
  const Case cases[] = {
      {"dark\n", PageTheme::Dark}, {"light\n", PageTheme::Light},
      {"light", PageTheme::Light}, {"", std::nullopt},
      {"Light\n", std::nullopt},   {" dark\n", std::nullopt},
      {"dark\n\n", std::nullopt},  {"darkness", std::nullopt},
      {"dark\r\n", std::nullopt},  {std::string_view("dark\0", 5), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_theme_hint(c.text), c.theme) << c.text;
  for (PageTheme theme : {PageTheme::Dark, PageTheme::Light}) {
    EXPECT_EQ(parse_theme_hint(theme_hint_text(theme)), theme);
  }
}

class ThemeHintFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  TempFolder folder_{"quorvel-theme-hint-XXXXXX"};
  const fs::path& root_ = folder_.path;
};

TEST_F(ThemeHintFile, IsKeptBelowTheAppsConfigFolder) {
  const std::string path = theme_hint_path(root_.string(), "com.quorvel.app");
  EXPECT_EQ(path, root_.string() + "/com.quorvel.app/window-theme");
  EXPECT_EQ(load_theme_hint(path), std::nullopt);

  ASSERT_TRUE(store_theme_hint(path, PageTheme::Light));
  EXPECT_EQ(file_contents(path), "light\n");
  EXPECT_EQ(load_theme_hint(path), PageTheme::Light);
  struct stat folder {};
  ASSERT_EQ(stat((root_ / "com.quorvel.app").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700U);

  ASSERT_TRUE(store_theme_hint(path, PageTheme::Dark));
  EXPECT_EQ(load_theme_hint(path), PageTheme::Dark);
  // Written by a rename: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "com.quorvel.app"), {}), 1);
}

TEST_F(ThemeHintFile, AForeignOrUnwritableFileIsNoHint) {
  const fs::path path = root_ / "window-theme";
  std::ofstream(path) << std::string(200, ' ') << "light\n";
  EXPECT_EQ(load_theme_hint(path.string()), std::nullopt);
  std::ofstream(path) << "light\n" << std::string(200, 'x');
  EXPECT_EQ(load_theme_hint(path.string()), std::nullopt);
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(load_theme_hint(path.string()), std::nullopt);
  EXPECT_FALSE(store_theme_hint(path.string(), PageTheme::Light));

  // The config folder is a file: no folder can be made for the hint.
  std::ofstream(root_ / "blocked") << "x";
  EXPECT_FALSE(store_theme_hint((root_ / "blocked" / "window-theme").string(), PageTheme::Dark));
}

// The hint at `path`, read on a thread of its own. A read still waiting after a minute has
// stalled: `release` lets it go, so that the test ends, and the test fails.
std::optional<PageTheme> load_or_release(const std::string& path,
                                         const std::function<void()>& release) {
  std::future<std::optional<PageTheme>> loaded =
      std::async(std::launch::async, [&path] { return load_theme_hint(path); });
  if (loaded.wait_for(std::chrono::minutes(1)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading the hint at " << path << " waited on it";
    release();
  }
  return loaded.get();
}

TEST_F(ThemeHintFile, OnlyARegularFileIsReadAndNothingHoldsTheRead) {
  const fs::path real = root_ / "kept";
  std::ofstream(real) << "light\n";
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A terminal that nobody types into.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string terminal_path = ptsname(terminal);

  // A reader held in the pipe's open or read gets an end of file once a writer came and went;
  // one held on the terminal, once the terminal's other end is closed.
  int held_terminal = terminal;
  const auto release_fifo = [&] { ::close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); };
  const auto release_terminal = [&] {
    ::close(held_terminal);
    held_terminal = -1;
  };
  struct Case {
    const char* what;
    fs::path target;  // the hint is a link to it; empty: the hint is `direct`
    fs::path direct;
    std::function<void()> release;
  };
  const Case cases[] = {
      {"a pipe", {}, fifo, release_fifo},
      {"a link to a pipe", fifo, {}, release_fifo},
      {"a link to a terminal", terminal_path, {}, release_terminal},
      {"a link to a regular hint", real, {}, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path hint = c.direct;
    if (hint.empty()) {
      hint = root_ / "window-theme";
      fs::remove(hint);
      fs::create_symlink(c.target, hint);
    }
    EXPECT_EQ(load_or_release(hint.string(), c.release), std::nullopt);
  }
  if (held_terminal >= 0) ::close(held_terminal);
  EXPECT_EQ(load_theme_hint(real.string()), PageTheme::Light);
}

}  // namespace
}  // namespace quorvel::shell
