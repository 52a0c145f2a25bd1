/*
 * Checks that the application context is built on a thread with a large stack, and what becomes of
 * failures. `build_context_on_thread` returns a `ContextBuild` with either the context or an error
 * text, and keeps a failed build apart from a thread that did not start. `run_app_with` and
 * `start_app` turn an exception into exit status 101 and one line on standard error, which takes
 * death tests to observe.
 */
#include "shell/context_thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <new>
#include <stdexcept>

#include "shell/run_app.h"

namespace quorvel::config {
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::shell {
namespace {

TEST(ContextThread, BuildsOnAnEightMebibyteStack) {
  ContextBuild built = build_context_on_thread(
      [] { return config::build_app_context(config::fixture_frontend_assets()); });
  ASSERT_TRUE(built.context);
  EXPECT_TRUE(built.build_error.empty());
  EXPECT_GE(built.stack_size, kContextThreadStack);
  EXPECT_EQ(built.context->config.identifier, "com.quorvel.app");
}

TEST(ContextThread, AFailedBuildIsReported) {
  // An exception that left the thread's function would terminate the program, so it has to come
  // back as text.
  ContextBuild built = build_context_on_thread(
      []() -> config::AppContext { throw std::runtime_error("invalid version 0.1"); });
  EXPECT_FALSE(built.context);
  EXPECT_EQ(built.build_error, "invalid version 0.1");
  EXPECT_TRUE(built.start_error.empty());
}

TEST(ContextThreadDeathTest, AFailedBuildEndsTheProgramWith101AndOneLine) {
  // The "threadsafe" style runs the test binary anew for the child instead of only forking, which
  // matters for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_app_with([]() -> config::AppContext { throw std::runtime_error("boom"); }, {}),
              testing::ExitedWithCode(101),
              "^quorvel: the generated application context failed during its creation: boom\n$");
}

TEST(ContextThreadDeathTest, AFailureThatLeavesTheRunEndsItWith101AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // `start_app` returns the status, so `_exit` passes it on as the child's own. The anchors in the
  // pattern allow no other output on standard error.
  EXPECT_EXIT(
      _exit(start_app([]() -> int {
        throw FatalError(
            "unable to create thread with 8MiB stack: "
            "Resource temporarily unavailable");
      })),
      testing::ExitedWithCode(101),
      "^quorvel: unable to create thread with 8MiB stack: Resource temporarily unavailable\n$");
  EXPECT_EXIT(_exit(start_app([]() -> int { throw std::bad_alloc(); })),
              testing::ExitedWithCode(101), "^quorvel: std::bad_alloc\n$");
}

}  // namespace
}  // namespace quorvel::shell
