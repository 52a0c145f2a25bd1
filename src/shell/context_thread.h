// Builds the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "config/app_context.h"

namespace quorvel::shell {

inline constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

struct ContextBuild {
  std::optional<config::AppContext> context;
  std::string start_error;     // the thread could not be created
  std::string build_error;     // the build ended abnormally (an exception)
  std::size_t stack_size = 0;  // the stack the build ran on
};

// Runs `build` on the context thread and waits for it.
ContextBuild build_context_on_thread(const std::function<config::AppContext()>& build);

}  // namespace quorvel::shell
