// The start-up of the application.
#pragma once

#include <functional>

#include "app_context.h"

namespace quorvel::shell {

struct RunOptions {
  bool automation = false;  // test builds only
};

// Builds the context on its 8 MiB thread, sets up GTK and the web context, creates the
// configured windows once the loop runs and returns the exit code when the window is closed.
// A context that cannot be built ends the process with one line on standard error and 101.
int run_app(const RunOptions& options = {});

// The same with another context builder (tests).
int run_app_with(const std::function<config::AppContext()>& build, const RunOptions& options);

}  // namespace quorvel::shell
