// Quorvel: the desktop program. Command-line arguments are not read, except the switches of
// the test build: automation, and a loopback WeChat Read gateway. The test build also answers
// commands of its own that plant faults.
#include <cstring>

#include "outbound/settings.h"
#include "runtime/stack_guard.h"
#include "shell/run_app.h"
#ifdef QUORVEL_AUTOMATION
#include "shell/test_program_commands.h"
#endif

int main(int argc, char** argv) {
  quorvel::runtime::install_stack_overflow_report();
  quorvel::shell::RunOptions options;
#ifdef QUORVEL_AUTOMATION
  options.test_commands = quorvel::shell::test_program_commands();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    if (std::strcmp(argv[i], "--weread-gateway") == 0 && i + 1 < argc &&
        quorvel::outbound::is_loopback_test_origin(argv[i + 1])) {
      options.weread_gateway = argv[++i];
    }
  }
#else
  (void)argc;
  (void)argv;
#endif
  return quorvel::shell::start_app([&options] { return quorvel::shell::run_app(options); });
}
