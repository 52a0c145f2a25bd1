// quorvel-invoke: runs the command dispatch without a window.
// Input: one JSON object {"cmd": NAME, "args": {...}} per line on standard input.
// Output: one line per answer, {"ok": VALUE} or {"err": TEXT}, and one per event,
// {"event": NAME, "payload": VALUE}. Keys are kept in memory unless --system-keyring is given.
// --weread-gateway ORIGIN sends the WeChat Read gateway calls to a loopback test server
// (http://127.0.0.1:PORT or http://[::1]:PORT) in place of the built-in gateway.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

int usage() {
  std::fputs("usage: quorvel-invoke [--system-keyring] [--weread-gateway http://127.0.0.1:PORT]\n",
             stderr);
  return 2;
}

// The task pool, started by the first task: a run of local commands starts no thread.
struct TaskPool {
  std::once_flag started;
  std::unique_ptr<commands::TaskExecutor> executor;

  commands::TaskExecutor& get() {
    std::call_once(started, [this] {
      executor = std::make_unique<commands::TaskExecutor>(4, commands::PoolGrowth::WhenBusy,
                                                          commands::kMaxRunningTasks);
    });
    return *executor;
  }
};

// Grows the heap once by a span that is only reserved, not touched, and asks for the span to
// be backed by huge pages as it is touched: one page fault per 2 MiB of a large buffer in place
// of 512. Only advice: where the heap does not grow (another allocator, no brk) nothing changes.
void reserve_heap_in_huge_pages() {
  constexpr std::size_t kSpan = std::size_t{256} * 1024 * 1024;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} * 1024 * 1024;
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, static_cast<int>(kSpan));
  // Kept in a volatile so that the pair is not optimised away.
  void* volatile grown = std::malloc(std::size_t{1024} * 1024);
  std::free(grown);
  mallopt(M_TOP_PAD, 0);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
  if (before != static_cast<std::uintptr_t>(-1) && end >= before + kSpan && end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A render's buffers (the line, the article, its HTML and answer) are megabytes each: all
  // served from the heap and kept there (up to twice the reserved span), their pages are reused
  // by the next buffer and the next line instead of being mapped, zeroed and faulted in anew.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  reserve_heap_in_huge_pages();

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

  commands::CommandContext context;
  context.credentials =
      system_keyring
          ? credentials::make_secret_service_store()
          : credentials::make_memory_store(std::make_shared<credentials::MemoryStoreState>());

  auto loop = std::make_shared<invoke::HostLoop>();
  auto pool = std::make_shared<TaskPool>();
  context.outbound.weread_gateway = weread_gateway;
  context.spawn_task = [pool](std::function<void()> task) { pool->get().submit(std::move(task)); };
  // Called only from a running task, so the pool has started.
  context.pause_task = [pool](std::chrono::milliseconds wait) { pool->get().pauser()(wait); };
  context.hand_back = [loop](std::function<void()> closure) { loop->post(std::move(closure)); };
  // An event is taken once its line is written: a stream waits while its lines queue up.
  context.emit_event = [loop](std::string name, std::string payload,
                              commands::EventReceipt receipt) {
    loop->post([line = invoke::event_line(name, payload), receipt = std::move(receipt)]() mutable {
      invoke::write_output_line(kOutput, line);
      receipt.release();
    });
  };

  // Lines are read and delivered on this thread, which is also where task answers and events
  // arrive. The driver ends once the input has ended and every call has answered.
  std::size_t outstanding = 0;
  auto deliver = [&](invoke::ReadLine& line) {
    if (line.too_long) {
      invoke::write_output_line(
          kOutput, invoke::err_line("invalid input line: longer than " +
                                    std::to_string(commands::kMaxJsonBytes) + " bytes"));
      return;
    }
    if (invoke::is_blank_line(line.text)) return;
    invoke::InputLineResult parsed = invoke::parse_input_line(line.text);
    // The parsed value holds its own copy of every string: the line's bytes can go.
    line.text = std::string();
    if (!parsed.line) {
      invoke::write_output_line(kOutput, invoke::err_line(parsed.error));
      return;
    }
    ++outstanding;
    commands::Invocation invocation;
    invocation.name = std::move(parsed.line->command);
    invocation.parsed_payload = std::move(parsed.line->args);
    invocation.resolve = [&outstanding](commands::Answer answer) {
      --outstanding;
      invoke::write_answer_line(kOutput, answer);
    };
    commands::deliver_invocation(std::move(invocation), context);
  };

  invoke::LineReader input(kInput, commands::kMaxJsonBytes);
  bool input_done = false;
  for (;;) {
    while (!input_done) {
      std::optional<invoke::ReadLine> line = input.take();
      if (!line) break;
      if (line->eof) {
        input_done = true;
      } else {
        deliver(*line);
      }
    }
    if (input_done && outstanding == 0) break;
    if (loop->wait(input_done ? -1 : kInput)) input.read_more();
  }
  return 0;
}
