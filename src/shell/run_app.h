// The start-up of the application.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands/task_executor.h"
#include "config/app_context.h"
#include "shell/plugin_commands.h"

namespace quorvel::shell {

struct Shell;

struct RunOptions {
  bool automation = false;     // test builds only
  std::string weread_gateway;  // test builds only: a loopback gateway in place of the built one
  std::vector<PluginCommand> test_commands;  // test builds only: bare names of the test program
  // The steps that can fail, replaceable by tests: starting the worker threads of the
  // network commands, and creating the configured windows once the loop is ready.
  std::function<std::unique_ptr<commands::TaskExecutor>()> start_workers;
  std::function<void(Shell&)> create_windows;
};

// A failure that ends the program: reported on standard error in one line, exit code 101.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the context on its 8 MiB thread, sets up GTK and the web context, creates the
// configured windows once the loop runs and returns 0 when the window is closed.
// A context that cannot be built ends the process at once with one line and 101; every
// other failure throws FatalError: "unable to create thread with 8MiB stack: ...",
// "running the application failed: ..." or "Failed to setup app: ...".
int run_app(const RunOptions& options = {});

// The same with another context builder (tests).
int run_app_with(const std::function<config::AppContext()>& build, const RunOptions& options);

// The program's entry: runs `run` and turns a fatal error that leaves it into one line on
// standard error and exit code 101.
int start_app(const std::function<int()>& run);

}  // namespace quorvel::shell
