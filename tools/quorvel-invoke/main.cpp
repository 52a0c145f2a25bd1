// quorvel-invoke: runs the command dispatch without a window.
// Input: one JSON object {"cmd": NAME, "args": {...}} per line on standard input.
// Output: one line per answer, {"ok": VALUE} or {"err": TEXT}, and one per event,
// {"event": NAME, "payload": VALUE}. Keys are kept in memory unless --system-keyring is given.
// --weread-gateway ORIGIN sends the WeChat Read gateway calls to a loopback test server
// (http://127.0.0.1:PORT or http://[::1]:PORT) in place of the built-in gateway.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "commands/dispatch.h"
#include "commands/json_value.h"
#include "commands/task_executor.h"
#include "credentials/memory_store.h"
#include "credentials/secret_service_store.h"
#include "host_loop.h"
#include "input_line.h"
#include "line_reader.h"
#include "outbound/settings.h"

namespace {

using namespace quorvel;

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int usage() {
  std::fputs("usage: quorvel-invoke [--system-keyring] [--weread-gateway http://127.0.0.1:PORT]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool system_keyring = false;
  std::string weread_gateway;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--system-keyring") == 0) {
      system_keyring = true;
    } else if (std::strcmp(argv[i], "--weread-gateway") == 0 && i + 1 < argc &&
               outbound::is_loopback_test_origin(argv[i + 1])) {
      weread_gateway = argv[++i];
    } else {
      return usage();
    }
  }

  auto loop = std::make_shared<invoke::HostLoop>();
  commands::TaskExecutor executor(4);

  commands::CommandContext context;
  context.credentials =
      system_keyring
          ? credentials::make_secret_service_store()
          : credentials::make_memory_store(std::make_shared<credentials::MemoryStoreState>());
  context.outbound.weread_gateway = weread_gateway;
  context.spawn_task = executor.spawner();
  context.hand_back = [loop](std::function<void()> closure) { loop->post(std::move(closure)); };
  context.emit_event = [loop](std::string name, std::string payload) {
    loop->post([line = invoke::event_line(name, payload)] { write_line(line); });
  };

  // Lines are read on their own thread and delivered on the loop thread, which is also where
  // task answers arrive. The driver ends once the input has ended and every call has answered.
  std::size_t outstanding = 0;
  bool input_done = false;

  auto deliver = [&](const invoke::ReadLine& line) {
    if (line.too_long) {
      write_line(invoke::err_line("invalid input line: longer than " +
                                  std::to_string(commands::kMaxJsonBytes) + " bytes"));
      return;
    }
    if (invoke::is_blank_line(line.text)) return;
    invoke::InputLineResult parsed = invoke::parse_input_line(line.text);
    if (!parsed.line) {
      write_line(invoke::err_line(parsed.error));
      return;
    }
    ++outstanding;
    commands::Invocation invocation;
    invocation.name = std::move(parsed.line->command);
    invocation.parsed_payload = std::move(parsed.line->args);
    invocation.resolve = [&outstanding](commands::Answer answer) {
      --outstanding;
      invoke::write_answer_line(stdout, answer);
    };
    commands::deliver_invocation(std::move(invocation), context);
  };

  std::thread reader([loop, &deliver, &input_done] {
    invoke::LineReader input(0, commands::kMaxJsonBytes);
    for (;;) {
      invoke::ReadLine line = input.next();
      if (line.eof) break;
      loop->post([line = std::move(line), &deliver] { deliver(line); });
    }
    loop->post([&input_done] { input_done = true; });
  });

  loop->run([&] { return input_done && outstanding == 0; });
  reader.join();
  return 0;
}
