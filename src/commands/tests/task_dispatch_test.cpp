// Task commands: started on a worker, answered once on the delivering thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "commands/dispatch.h"
#include "commands/json_write.h"
#include "commands/task_executor.h"
#include "commands/tests/quiet_threads.h"
#include "commands/tests/test_support.h"

namespace quorvel::commands {
namespace {

using namespace std::chrono_literals;

std::atomic<int> g_body_runs{0};

// Waits until `waitMs` milliseconds have passed, then answers `value`.
Answer slow_echo(CommandArgs& args, const CommandContext&) {
  std::string wait;
  std::string value;
  if (ReadError err = arg_string(args, "waitMs", wait)) return Answer::error(*err);
  if (ReadError err = arg_string(args, "value", value)) return Answer::error(*err);
  ++g_body_runs;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(wait)));
  return Answer::value(json_string(value));
}

// A task that says when it has started and then holds its worker until the test opens it.
struct StartGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool open = false;
};
StartGate g_gate;

Answer gated_echo(CommandArgs& args, const CommandContext&) {
  std::string value;
  if (ReadError err = arg_string(args, "value", value)) return Answer::error(*err);
  std::unique_lock lock(g_gate.mutex);
  g_gate.started = true;
  g_gate.changed.notify_all();
  g_gate.changed.wait(lock, [] { return g_gate.open; });
  return Answer::value(json_string(value));
}

Answer emits_then_answers(CommandArgs&, const CommandContext& context) {
  context.emit_event("test-chunk-1", R"("a")", {});
  context.emit_event("test-chunk-1", R"("b")", {});
  return Answer::null();
}

Answer inline_answer(CommandArgs&, const CommandContext&) { return Answer::value("1"); }

// Fails with something that is not a std::exception, which the dispatcher cannot turn into
// an answer of its own.
Answer throws_other(CommandArgs&, const CommandContext&) { throw 7; }

std::atomic<bool> g_store_body_on_host{false};
std::thread::id g_host_thread;

// Answers `value` after `waitMs`; notes whether it ran on the host thread.
Answer store_echo(CommandArgs& args, const CommandContext& context) {
  if (std::this_thread::get_id() == g_host_thread) g_store_body_on_host = true;
  return slow_echo(args, context);
}

constexpr CommandEntry kTable[] = {
    {"slow_echo", RunMode::Task, slow_echo},        {"emits", RunMode::Task, emits_then_answers},
    {"inline_one", RunMode::Inline, inline_answer}, {"store_echo", RunMode::Store, store_echo},
    {"throws_other", RunMode::Task, throws_other},  {"gated_echo", RunMode::Task, gated_echo},
};

// The host side: a queue of handed-back closures drained by the test thread.
struct TestHost {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::thread::id host_thread = std::this_thread::get_id();
  std::vector<std::string> log;  // answers and events in arrival order, host thread only

  void post(std::function<void()> f) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(f));
    }
    wake.notify_one();
  }

  // Runs handed-back closures until `count` entries are logged or the time is up.
  void run_until(std::size_t count) {
    run_until_done([&] { return log.size() >= count; });
  }

  // Runs handed-back closures until `done()` holds or the time is up.
  template <class Done>
  void run_until_done(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      std::function<void()> next;
      {
        std::unique_lock lock(mutex);
        if (!wake.wait_until(lock, deadline, [&] { return !queue.empty(); })) return;
        next = std::move(queue.front());
        queue.pop_front();
      }
      next();
    }
  }
};

class TaskDispatch : public ::testing::Test {
 protected:
  TaskExecutor executor{4};
  TestHost host;
  CommandContext context;

  void SetUp() override {
    g_body_runs = 0;
    context.spawn_task = executor.spawner();
    context.hand_back = [this](std::function<void()> f) { host.post(std::move(f)); };
    context.emit_event = [this](std::string name, std::string payload, EventReceipt) {
      host.post([this, name, payload] { host.log.push_back("event " + name + " " + payload); });
    };
  }

  bool start(const std::string& name, const std::string& payload, std::string tag) {
    Invocation invocation;
    invocation.name = name;
    invocation.payload = payload;
    invocation.resolve = [this, tag](Answer answer) {
      EXPECT_EQ(std::this_thread::get_id(), host.host_thread);
      host.log.push_back(tag + (answer.ok ? " ok " : " err ") + answer.text);
    };
    return dispatch_with_table(kTable, invocation, context);
  }
};

TEST_F(TaskDispatch, HandlerReturnsBeforeTheAnswer) {
  ASSERT_TRUE(start("slow_echo", R"({"waitMs":"50","value":"v"})", "a"));
  EXPECT_TRUE(host.log.empty());
  host.run_until(1);
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0], R"(a ok "v")");
}

TEST_F(TaskDispatch, TwoTasksMayAnswerInEitherOrder) {
  ASSERT_TRUE(start("slow_echo", R"({"waitMs":"300","value":"slow"})", "first"));
  ASSERT_TRUE(start("slow_echo", R"({"waitMs":"0","value":"fast"})", "second"));
  host.run_until(2);
  ASSERT_EQ(host.log.size(), 2u);
  EXPECT_EQ(host.log[0], R"(second ok "fast")");
  EXPECT_EQ(host.log[1], R"(first ok "slow")");
}

TEST_F(TaskDispatch, ArgumentsAreDecodedInTheTaskAndRefusedBeforeTheBody) {
  ASSERT_TRUE(start("slow_echo", R"({"value":"v"})", "a"));
  ASSERT_TRUE(start("slow_echo", R"({"waitMs":1})", "b"));
  ASSERT_TRUE(start("slow_echo", R"([[[[)", "c"));
  host.run_until(3);
  ASSERT_EQ(host.log.size(), 3u);
  std::sort(host.log.begin(), host.log.end());
  EXPECT_EQ(host.log[0],
            "a err invalid args `waitMs` for command `slow_echo`: command `slow_echo` missing "
            "required key `waitMs`");
  EXPECT_EQ(host.log[1],
            "b err invalid args `waitMs` for command `slow_echo`: invalid type: integer, "
            "expected a string");
  EXPECT_EQ(host.log[2].rfind("c err invalid args for command `slow_echo`: parse error", 0), 0u);
  EXPECT_EQ(g_body_runs, 0);
}

TEST_F(TaskDispatch, EventsArriveBeforeTheAnswerInOrder) {
  ASSERT_TRUE(start("emits", "{}", "e"));
  host.run_until(3);
  ASSERT_EQ(host.log.size(), 3u);
  EXPECT_EQ(host.log[0], R"(event test-chunk-1 "a")");
  EXPECT_EQ(host.log[1], R"(event test-chunk-1 "b")");
  EXPECT_EQ(host.log[2], "e ok null");
}

TEST_F(TaskDispatch, ManyTasksEachAnswerExactlyOnce) {
  // Each task's closure hands back a marker once it has returned, so whatever the task handed
  // back, a second answer too, is logged before its marker.
  auto spawn = executor.spawner();
  context.spawn_task = [this, spawn](std::function<void()> task) {
    spawn([this, task] {
      task();
      host.post([this] { host.log.push_back("finished"); });
    });
  };
  constexpr int kTasks = 64;
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(start("slow_echo", R"({"waitMs":"1","value":")" + std::to_string(i) + R"("})",
                      "t" + std::to_string(i)));
  }
  const auto finished = [&] { return std::count(host.log.begin(), host.log.end(), "finished"); };
  host.run_until_done([&] { return finished() == kTasks; });
  ASSERT_EQ(finished(), kTasks);
  std::vector<std::string> answers;
  std::copy_if(host.log.begin(), host.log.end(), std::back_inserter(answers),
               [](const std::string& entry) { return entry != "finished"; });
  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kTasks));
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(std::unique(answers.begin(), answers.end()), answers.end());
}

TEST_F(TaskDispatch, ATaskThatEndsByAnUnknownExceptionStillAnswers) {
  ASSERT_TRUE(start("throws_other", "{}", "x"));
  host.run_until(1);
  EXPECT_EQ(host.log,
            std::vector<std::string>{"x err command `throws_other` ended without an answer"});
}

TEST_F(TaskDispatch, InlineCommandsStillAnswerAtOnce) {
  ASSERT_TRUE(start("inline_one", "{}", "i"));
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0], "i ok 1");
}

TEST_F(TaskDispatch, StoreCommandsRunOffTheHostThreadOneAfterAnotherInOrder) {
  TaskExecutor lane(1, PoolGrowth::Never);
  context.spawn_store_task = lane.spawner();
  g_host_thread = host.host_thread;
  g_store_body_on_host = false;
  // Slower first: answers still come in the order of the calls.
  const char* waits[] = {"80", "40", "0", "20"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(start(
        "store_echo",
        std::string(R"({"waitMs":")") + waits[i] + R"(","value":")" + std::to_string(i) + R"("})",
        "s" + std::to_string(i)));
  }
  EXPECT_TRUE(host.log.empty());  // nothing answered before the handler returned
  host.run_until(4);
  EXPECT_EQ(host.log, (std::vector<std::string>{R"(s0 ok "0")", R"(s1 ok "1")", R"(s2 ok "2")",
                                                R"(s3 ok "3")"}));
  EXPECT_FALSE(g_store_body_on_host);
}

TEST_F(TaskDispatch, StoreCommandsRunInlineWhenTheHostHasNoLane) {
  g_host_thread = host.host_thread;
  g_store_body_on_host = false;
  ASSERT_TRUE(start("store_echo", R"({"waitMs":"0","value":"v"})", "s"));
  EXPECT_EQ(host.log, std::vector<std::string>{R"(s ok "v")"});
  EXPECT_TRUE(g_store_body_on_host);
}

TEST(KeyCommandsOnAStoreLane, AnswerAsInlineAndInTheOrderOfTheCalls) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"llm_get_key", R"({"provider":"openai"})"},
      {"llm_save_key", R"({"provider":"openai","apiKey":"  sk-one  "})"},
      {"llm_key_status", R"({"provider":"openai"})"},
      {"llm_get_key", R"({"provider":"openai"})"},
      {"llm_save_key", R"({"provider":"nope","apiKey":"sk"})"},
      {"llm_get_key", R"({})"},
      {"weread_save_key", R"({"apiKey":"wrk-abcdef"})"},
      {"weread_key_status", "{}"},
      {"llm_clear_key", R"({"provider":"openai"})"},
      {"llm_get_key", R"({"provider":"openai"})"},
      {"weread_clear_key", "{}"},
      {"weread_key_status", "{}"},
  };
  testing::MemoryContext inline_store;
  std::vector<std::string> expected;
  for (const auto& [name, payload] : calls) {
    const Answer a = testing::call(inline_store.context, name, payload);
    expected.push_back((a.ok ? "ok " : "err ") + a.text);
  }

  testing::MemoryContext lane_store;
  TaskExecutor lane(1, PoolGrowth::Never);
  TestHost host;
  lane_store.context.spawn_store_task = lane.spawner();
  lane_store.context.hand_back = [&host](std::function<void()> f) { host.post(std::move(f)); };
  for (const auto& [name, payload] : calls) {
    Invocation invocation{name, payload, false,
                          [&host](Answer a) {
                            EXPECT_EQ(std::this_thread::get_id(), host.host_thread);
                            host.log.push_back((a.ok ? "ok " : "err ") + a.text);
                          },
                          std::nullopt};
    deliver_invocation(std::move(invocation), lane_store.context);
  }
  EXPECT_TRUE(host.log.empty());
  host.run_until(calls.size());
  EXPECT_EQ(host.log, expected);
}

TEST_F(TaskDispatch, UnknownNameIsNotHandled) {
  EXPECT_FALSE(start("slow_echo2", "{}", "x"));
  EXPECT_FALSE(start("Slow_echo", "{}", "x"));
}

TEST(TaskDispatchWithoutRunner, RejectsInsteadOfDroppingTheCall) {
  CommandContext context;  // no spawn_task / hand_back
  std::vector<Answer> answers;
  Invocation invocation{"slow_echo", "{}", false, [&](Answer a) { answers.push_back(a); },
                        std::nullopt};
  EXPECT_TRUE(dispatch_with_table(kTable, invocation, context));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
}

TEST(TaskExecutorShutdown, AQueuedTaskThatIsDroppedStillAnswersOnTheHostThread) {
  TestHost host;
  CommandContext context;
  auto executor = std::make_unique<TaskExecutor>(1, PoolGrowth::Never);
  context.spawn_task = executor->spawner();
  context.hand_back = [&host](std::function<void()> f) { host.post(std::move(f)); };
  auto start = [&](const char* command, const std::string& payload, std::string tag) {
    Invocation invocation{command, payload, false,
                          [&host, tag](Answer answer) {
                            EXPECT_EQ(std::this_thread::get_id(), host.host_thread);
                            host.log.push_back(tag + (answer.ok ? " ok " : " err ") + answer.text);
                          },
                          std::nullopt};
    ASSERT_TRUE(dispatch_with_table(kTable, invocation, context));
  };
  {
    std::lock_guard lock(g_gate.mutex);
    g_gate.started = g_gate.open = false;
  }
  start("gated_echo", R"({"value":"running"})", "a");
  {
    std::unique_lock lock(g_gate.mutex);  // the only worker is busy with `a`
    ASSERT_TRUE(g_gate.changed.wait_for(lock, 30s, [] { return g_gate.started; }));
  }
  start("slow_echo", R"({"waitMs":"0","value":"queued"})", "b");
  executor.reset();  // `b` is dropped unrun
  {
    std::lock_guard lock(g_gate.mutex);
    g_gate.open = true;
  }
  g_gate.changed.notify_all();
  host.run_until(2);
  ASSERT_EQ(host.log.size(), 2u);
  EXPECT_EQ(host.log[0], "b err command `slow_echo` ended without an answer");
  EXPECT_EQ(host.log[1], R"(a ok "running")");
  // Once the executor is gone, a new task is refused the same way.
  start("slow_echo", R"({"waitMs":"0","value":"late"})", "c");
  host.run_until(3);
  ASSERT_EQ(host.log.size(), 3u);
  EXPECT_EQ(host.log[2], "c err command `slow_echo` ended without an answer");
}

TEST(AnswerOnce, DeliversExactlyOneAnswer) {
  struct Case {
    const char* name;
    std::vector<Answer> calls;  // given to the resolver (or a copy) in this order
    bool keep_a_copy;           // a copy outlives the first one for a while
    std::vector<Answer> delivered;
  };
  const Answer dropped = Answer::error("command `c` ended without an answer");
  const Case cases[] = {
      {"answered", {Answer::value("1")}, false, {Answer::value("1")}},
      {"a second answer is ignored",
       {Answer::error("x"), Answer::value("2")},
       false,
       {Answer::error("x")}},
      {"dropped unanswered", {}, false, {dropped}},
      {"dropped only when the last copy goes", {}, true, {dropped}},
      {"answered through a copy", {Answer::null()}, true, {Answer::null()}},
  };
  for (const Case& c : cases) {
    std::vector<Answer> delivered;
    std::size_t delivered_while_copy_lived = 0;
    {
      Resolver resolve = answer_once("c", [&](Answer a) { delivered.push_back(std::move(a)); });
      std::optional<Resolver> copy;
      if (c.keep_a_copy) copy = resolve;
      {
        Resolver moved = std::move(resolve);
        for (const Answer& a : c.calls) (copy ? *copy : moved)(a);
      }
      delivered_while_copy_lived = delivered.size();
    }
    EXPECT_EQ(delivered, c.delivered) << c.name;
    if (c.keep_a_copy && c.calls.empty()) {
      EXPECT_EQ(delivered_while_copy_lived, 0u) << c.name;
    }
  }
}

TEST(AnswerOnce, TheRejectionOfADropGoesThroughHandBack) {
  std::vector<std::function<void()>> handed;
  std::vector<Answer> delivered;
  {
    Resolver resolve = answer_once(
        "llm_get_key", [&](Answer a) { delivered.push_back(std::move(a)); },
        [&](std::function<void()> f) { handed.push_back(std::move(f)); });
  }
  EXPECT_TRUE(delivered.empty());
  ASSERT_EQ(handed.size(), 1u);
  handed[0]();
  EXPECT_EQ(delivered,
            std::vector<Answer>{Answer::error("command `llm_get_key` ended without an answer")});
}

TEST(TaskExecutorShutdown, DoesNotWaitForRunningTasks) {
  // The task starts, then waits for a release that comes only after the executor is gone:
  // a destructor that waited for it would never return.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  {
    TaskExecutor executor(1);
    executor.submit([state] {
      std::unique_lock lock(state->mutex);
      state->started = true;
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->release; });
      state->finished = true;
      state->changed.notify_all();
    });
    std::unique_lock lock(state->mutex);
    ASSERT_TRUE(state->changed.wait_for(lock, 30s, [&] { return state->started; }));
  }
  std::unique_lock lock(state->mutex);
  EXPECT_FALSE(state->finished);  // the destructor returned while the task was still running
  state->release = true;
  state->changed.notify_all();
  EXPECT_TRUE(state->changed.wait_for(
      lock, 30s, [&] { return state->finished; }));  // the worker ends by itself
}

// A task that runs for long (a model stream) must not hold back the tasks behind it.
TEST(TaskExecutorGrowth, BusyWorkersDoNotHoldBackNewTasks) {
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int blocked = 0;
    bool release = false;
    bool quick_ran = false;
  };
  auto state = std::make_shared<State>();  // outlives the test: workers end on their own
  TaskExecutor executor(1);
  for (int i = 0; i < 8; ++i) {
    executor.submit([state] {
      std::unique_lock lock(state->mutex);
      ++state->blocked;
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->release; });
    });
  }
  executor.submit([state] {
    std::lock_guard lock(state->mutex);
    state->quick_ran = true;
    state->changed.notify_all();
  });
  std::unique_lock lock(state->mutex);
  EXPECT_TRUE(
      state->changed.wait_for(lock, 5s, [&] { return state->blocked == 8 && state->quick_ran; }));
  state->release = true;
  state->changed.notify_all();
}

TEST(TaskExecutorShutdown, SpawnerOutlivingTheExecutorDropsTasks) {
  std::function<void(std::function<void()>)> spawn;
  {
    TaskExecutor executor(1);
    spawn = executor.spawner();
  }
  // Dropped: the closure is destroyed before the call returns, unrun.
  std::atomic<bool> ran{false};
  auto held = std::make_shared<int>(0);
  spawn([&ran, held] { ran = true; });
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quorvel::commands

namespace quorvel::commands {
namespace {

// Tasks that note when they start and wait until the test lets them finish.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> started;
  int running = 0;
  int most_running = 0;
  int released = 0;

  // The task keeps the gate alive: it may still wait after the test has ended.
  static std::function<void()> task(std::shared_ptr<Gate> gate, int id) {
    return [gate, id] {
      std::unique_lock lock(gate->mutex);
      gate->started.push_back(id);
      gate->most_running = std::max(gate->most_running, ++gate->running);
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->released > 0; });
      --gate->released;
      --gate->running;
    };
  }
  bool wait_started(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 60s, [&] { return started.size() >= count; });
  }
  void release(int count) {
    std::lock_guard lock(mutex);
    released += count;
    changed.notify_all();
  }
};

TEST(TaskExecutorLimit, RunsAtMostTheLimitAtOnceAndStartsTheRestInOrder) {
  auto gate = std::make_shared<Gate>();  // outlives the executor: its workers end on their own
  TaskExecutor executor(1, PoolGrowth::WhenBusy, 2);
  for (int i = 0; i < 6; ++i) executor.submit(Gate::task(gate, i));
  ASSERT_TRUE(gate->wait_started(2));
  for (std::size_t done = 1; done <= 4; ++done) {
    gate->release(1);
    ASSERT_TRUE(gate->wait_started(2 + done));
  }
  gate->release(2);
  std::lock_guard lock(gate->mutex);
  EXPECT_EQ(gate->most_running, 2);
  EXPECT_EQ(gate->started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(TaskExecutorLimit, APausedTaskLetsTheNextOneRun) {
  auto gate = std::make_shared<Gate>();
  TaskExecutor executor(1, PoolGrowth::WhenBusy, 1);
  auto pause = executor.pauser();
  auto resumed = std::make_shared<std::atomic<bool>>(false);
  executor.submit([pause, resumed] {
    pause(std::chrono::milliseconds(60s));  // longer than the next task needs to start
    *resumed = true;
  });
  executor.submit(Gate::task(gate, 1));
  // The queued task starts although the first has not finished: its pause gave up the place.
  ASSERT_TRUE(gate->wait_started(1));
  EXPECT_FALSE(*resumed);
  gate->release(1);
}

// Tasks of a full executor that count themselves while they run and hold their place until the
// test lets them all go; the first pauses once every other one has been submitted.
struct PauseScene {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int most_running = 0;
  int holders_started = 0;
  int queued_started = 0;
  bool all_submitted = false;
  bool resumed = false;
  bool open = false;
  int finished = 0;

  // Under the lock.
  void count_in() { most_running = std::max(most_running, ++running); }
  void hold_and_finish(std::unique_lock<std::mutex>& lock) {
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --running;
    ++finished;
    changed.notify_all();
  }
};

// With every place taken, a task that pauses gives its place to a queued one; once its pause is
// over it waits for a place again, so no more than the limit ever run, however the resumed task
// and the queued one meet. The test reads the count once every thread is blocked: by then a
// task the executor let run past its limit is running too.
TEST(TaskExecutorLimit, ATaskResumingFromAPauseWaitsForAPlace) {
  for (const std::size_t limit : {std::size_t{1}, std::size_t{4}, kMaxRunningTasks}) {
    SCOPED_TRACE(limit);
    auto scene = std::make_shared<PauseScene>();  // outlives the executor's threads
    TaskExecutor executor(1, PoolGrowth::WhenBusy, limit);
    const int holders = static_cast<int>(limit) - 1;
    constexpr int kQueued = 2;
    auto pause = executor.pauser();
    executor.submit([scene, pause, holders] {
      std::unique_lock lock(scene->mutex);
      scene->count_in();
      scene->changed.wait(
          lock, [&] { return scene->all_submitted && scene->holders_started == holders; });
      --scene->running;
      lock.unlock();
      pause(0ms);
      lock.lock();
      scene->count_in();
      scene->resumed = true;
      scene->hold_and_finish(lock);
    });
    for (int i = 0; i < holders + kQueued; ++i) {
      const bool holder = i < holders;
      executor.submit([scene, holder] {
        std::unique_lock lock(scene->mutex);
        scene->count_in();
        ++(holder ? scene->holders_started : scene->queued_started);
        scene->hold_and_finish(lock);
      });
    }
    {
      std::unique_lock lock(scene->mutex);
      scene->all_submitted = true;
      scene->changed.notify_all();
      ASSERT_TRUE(scene->changed.wait_for(
          lock, 60s, [&] { return scene->resumed || scene->queued_started > 0; }));
    }
    ASSERT_TRUE(testing::wait_until_other_threads_block(60s));
    std::unique_lock lock(scene->mutex);
    EXPECT_EQ(scene->running, static_cast<int>(limit));
    EXPECT_EQ(scene->most_running, static_cast<int>(limit));
    scene->open = true;
    scene->changed.notify_all();
    const int tasks = 1 + holders + kQueued;
    ASSERT_TRUE(scene->changed.wait_for(lock, 60s, [&] { return scene->finished == tasks; }));
    EXPECT_TRUE(scene->resumed);
    EXPECT_EQ(scene->most_running, static_cast<int>(limit));
  }
}

}  // namespace
}  // namespace quorvel::commands
