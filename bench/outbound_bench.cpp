// Streamed model replies relayed by llm_stream through the event queue to the host's thread:
// throughput of one 10 MB stream, and 50 concurrent streams with the longest stall of the
// host loop (which must never wait on the network).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "commands/dispatch.h"
#include "commands/task_executor.h"
#include "scripted_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using quorvel::outbound::testing::ReceivedRequest;
using quorvel::outbound::testing::Script;
using quorvel::outbound::testing::ScriptedServer;

// The host's event loop: closures posted from any thread, run in order on the bench thread.
struct HostQueue {
  // Guards queue, which other threads fill while the bench thread empties it.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;

  void post(std::function<void()> f) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(f));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    wake.notify_one();
  }

  // Runs closures until `done()`; returns the longest time the loop was kept from a 1 ms tick.
  Clock::duration run(const std::function<bool()>& done) {
    Clock::duration longest{0};
    Clock::time_point tick = Clock::now() + 1ms;
    // done() is called without the mutex, so what it reads may change only on the thread that runs
    // this loop.
    while (!done()) {
      std::deque<std::function<void()>> batch;
      {
        std::unique_lock lock(mutex);
        // Wakes for a posted closure or at the tick, so an idle loop still comes round about every
        // millisecond.
        wake.wait_until(lock, tick, [&] { return !queue.empty(); });
        // Takes the whole queue at once, so closures run without the lock: threads can go on
        // posting, and a closure may itself post. What arrives meanwhile waits for the next batch.
        batch.swap(queue);
      }
      for (auto& f : batch) f();
      const Clock::time_point now = Clock::now();
      // Lateness is counted from the tick that was due. With a tick at 5.0 ms and a batch that
      // ends at 7.5 ms the stall is 2.5 ms, and the next tick is due at 8.5 ms.
      if (now >= tick) {
        longest = std::max(longest, now - tick);
        tick = now + 1ms;
      }
    }
    return longest;
  }
};

// piece must be above zero, or the sending loop never advances. The total is rounded up to whole
// pieces; 10 MiB in pieces of 16 KiB makes 640 sends.
Script stream_script(std::size_t total, std::size_t piece) {
  Script script = Script::head(200, {"Content-Type: text/event-stream"});
  std::string chunk;
  while (chunk.size() < piece)
    chunk += "data: {\"choices\":[{\"delta\":{\"content\":\"中文 token\"}}]}\n\n";
  // Cuts the last event short to get the exact size. An event is 58 bytes, so 16384 bytes hold 282
  // whole events and the first 28 bytes of another.
  chunk.resize(piece);
  for (std::size_t sent = 0; sent < total; sent += piece) script.send(chunk);
  return script;
}

struct Run {
  std::size_t chunk_bytes = 0;
  // Counts answers whatever they say, so a stream that fails also lets the loop end.
  std::size_t finished = 0;
  Clock::duration stall{0};
};

Run relay(ScriptedServer& server, int streams) {
  // Declared before the executor and so destroyed after it: the queue still exists while the
  // executor shuts down.
  HostQueue host;
  quorvel::commands::TaskExecutor executor(4);
  quorvel::commands::CommandContext context;
  context.spawn_task = executor.spawner();
  context.hand_back = [&host](std::function<void()> f) { host.post(std::move(f)); };
  Run run;
  context.emit_event = [&host, &run](std::string name, std::string payload,
                                     quorvel::commands::EventReceipt receipt) {
    // The event is only queued here and counted later on the bench thread, so run needs no lock.
    // The closure is mutable so that it can release the receipt it owns, once the event has been
    // handled.
    host.post([&run, name = std::move(name), payload = std::move(payload),
               receipt = std::move(receipt)]() mutable {
      if (name.starts_with("llm-chunk-")) run.chunk_bytes += payload.size();
      receipt.release();
    });
  };
  for (int i = 0; i < streams; ++i) {
    quorvel::commands::Invocation invocation;
    invocation.name = "llm_stream";
    // The body is JSON inside a JSON string, hence the escaped quotes. Each stream gets its own
    // eventId: s0, s1 and so on.
    invocation.payload = R"({"url":")" + server.url("/v1/chat/completions") +
                         R"(","apiKey":"k","body":"{\"stream\":true}","eventId":"s)" +
                         std::to_string(i) + R"("})";
    invocation.resolve = [&run](quorvel::commands::Answer) { ++run.finished; };
    quorvel::commands::deliver_invocation(std::move(invocation), context);
  }
  // Has to finish before the return, because the queued closures hold references to host and run.
  run.stall = host.run([&] { return run.finished == static_cast<std::size_t>(streams); });
  return run;
}

void BM_Stream10MB(benchmark::State& state) {
  constexpr std::size_t kTotal = std::size_t{10} * 1024 * 1024;
  const Script script = stream_script(kTotal, 16 * 1024);
  ScriptedServer server([&](const ReceivedRequest&) { return script; });
  std::size_t bytes = 0;
  for (auto _ : state) {
    Run run = relay(server, 1);
    // Adds up what reached the host rather than what the server was told to send.
    bytes += run.chunk_bytes;
    benchmark::DoNotOptimize(run.chunk_bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// Real time, because the work is spread over other threads and the CPU time of the bench thread
// would leave it out.
BENCHMARK(BM_Stream10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FiftyConcurrentStreams(benchmark::State& state) {
  ScriptedServer server([](const ReceivedRequest&) {
    Script script = Script::head(200, {"Content-Type: text/event-stream"});
    const std::string piece(4096, 'x');
    // 64 pieces of 4096 bytes make 256 KiB a stream.
    for (int i = 0; i < 64; ++i) script.send(piece).delay(2ms);
    return script;
  });
  double worst_stall_ms = 0;
  for (auto _ : state) {
    Run run = relay(server, 50);
    // Keeps the worst stall of all iterations, since an average would hide a single long one.
    worst_stall_ms =
        std::max(worst_stall_ms, std::chrono::duration<double, std::milli>(run.stall).count());
  }
  state.counters["max_main_loop_stall_ms"] = worst_stall_ms;
}
BENCHMARK(BM_FiftyConcurrentStreams)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// Stands outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
