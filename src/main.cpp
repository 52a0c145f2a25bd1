// Quorvel: the desktop program. Command-line arguments are not read, except the automation
// switch of the test build.
#include <cstring>

#include "run_app.h"

int main(int argc, char** argv) {
  quorvel::shell::RunOptions options;
#ifdef QUORVEL_AUTOMATION
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return quorvel::shell::start_app([&options] { return quorvel::shell::run_app(options); });
}
