// The start-up's failure paths with injected failures. Needs an X display (run under
// xvfb-run by CTest): GTK starts before the failures are met.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shell/run_app.h"
#include "shell/shell.h"

namespace quorvel::config {
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::shell {
namespace {

config::AppContext fixture_context() {
  return config::build_app_context(config::fixture_frontend_assets());
}

// The program's main with these options; the statement of a death test.
[[noreturn]] void start(const RunOptions& options) {
  // _exit ends the child with start_app's result at once, without static destructors or exit
  // handlers, whose output could spoil the exact match on stderr.
  _exit(start_app([&] { return run_app_with(fixture_context, options); }));
}

class StartupDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    // This style runs the test program anew for each death statement instead of only forking, so
    // SetUp runs in that child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    std::filesystem::path home = std::filesystem::temp_directory_path() / "quorvel-startup-test";
    std::filesystem::create_directories(home);
    // Must be set before the app starts, so that a run looks for its data and cache in the scratch
    // folder rather than the user's.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
  }
};

TEST_F(StartupDeathTest, AWindowThatCannotBeCreatedFailsTheSetup) {
  RunOptions options;
  options.create_windows = [](Shell&) {
    throw std::runtime_error("no web view for the window main");
  };
  // The pattern is anchored at both ends, so one extra line on stderr, such as a toolkit warning,
  // fails the test.
  EXPECT_EXIT(start(options), testing::ExitedWithCode(101),
              "^quorvel: Failed to setup app: no web view for the window main\n$");
}

TEST_F(StartupDeathTest, AReadyStepThatCreatesNoWindowFailsTheSetup) {
  RunOptions options;
  // Returns normally without making a window, so the failure has to come from a check after the
  // step, not from an exception.
  options.create_windows = [](Shell&) {};
  EXPECT_EXIT(start(options), testing::ExitedWithCode(101),
              "^quorvel: Failed to setup app: the window or its web view was not created\n$");
}

TEST_F(StartupDeathTest, WorkerThreadsThatCannotStartEndTheRunInOneLine) {
  RunOptions options;
  options.start_workers = []() -> std::unique_ptr<commands::TaskExecutor> {
    // system_error appends the text for EAGAIN to this message, which gives the second half of the
    // expected line.
    throw std::system_error(EAGAIN, std::generic_category(), "cannot start the worker threads");
  };
  EXPECT_EXIT(start(options), testing::ExitedWithCode(101),
              "^quorvel: running the application failed: cannot start the worker threads: "
              "Resource temporarily unavailable\n$");
}

TEST_F(StartupDeathTest, NoDisplayEndsTheRunInOneLine) {
  auto without_display = [] {
    // Both go, since GTK could otherwise open the other kind of display. This runs in the death
    // test's child, so the parent keeps its environment.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    start({});
  };
  EXPECT_EXIT(without_display(), testing::ExitedWithCode(101),
              "^quorvel: running the application failed: cannot open the display\n$");
}

}  // namespace
}  // namespace quorvel::shell
