/*
 * Checks both arguments of plant_fault before anything runs, answers null, and only then hands the
 * chosen function to the main loop or to shell.executor.
 */
#include "shell/test_program_commands.h"

#include "commands/arguments.h"
#include "runtime/tests/planted_faults.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using runtime::planted::overflow;
using runtime::planted::wild_write;

// The idle's data is the function pointer itself, so nothing is allocated or freed. The cast back
// must name the type plant_fault cast from, void (*)().
gboolean run_on_main(gpointer fault) {
  reinterpret_cast<void (*)()>(fault)();
  return G_SOURCE_REMOVE;
}

void plant_fault(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  constexpr std::string_view command = "plant_fault";
  const std::string* fault = string_arg(args, "fault", command, resolve);
  if (fault == nullptr) return;
  const std::string* thread = string_arg(args, "thread", command, resolve);
  if (thread == nullptr) return;
  void (*planted)() = *fault == "overflow" ? overflow : *fault == "wild" ? wild_write : nullptr;
  if (planted == nullptr) {
    answer_error(resolve,
                 commands::invalid_args_message(command, "fault", "expected overflow or wild"));
    return;
  }
  if (*thread != "main" && *thread != "worker") {
    answer_error(resolve,
                 commands::invalid_args_message(command, "thread", "expected main or worker"));
    return;
  }
  // Answered before the planted function is queued: once it runs, the process may end and no
  // answer could follow.
  answer_json(resolve, nullptr);
  if (*thread == "main") {
    g_idle_add(run_on_main, reinterpret_cast<gpointer>(planted));
  } else {
    shell.executor->submit(planted);
  }
}

}  // namespace

std::vector<PluginCommand> test_program_commands() { return {{"plant_fault", plant_fault}}; }

}  // namespace quorvel::shell
