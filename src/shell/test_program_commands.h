// The test program's own commands (quorvel-automation only, never the program itself): faults
// planted on purpose for the desktop checks of the stack-overflow report.
#pragma once

#include <vector>

#include "shell/plugin_commands.h"

namespace quorvel::shell {

// plant_fault {fault: "overflow" | "wild", thread: "main" | "worker"}: answers null, then runs
// past the end of the thread's stack or writes to an unmapped address, on the main thread or
// on a worker of the network commands.
std::vector<PluginCommand> test_program_commands();

}  // namespace quorvel::shell
