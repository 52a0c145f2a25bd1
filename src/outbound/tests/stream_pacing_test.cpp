// A stream's pacing: the backlog of events that the host has not handed on, the transfer that
// waits for it, and the total a stream may deliver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_harness.h"
#include "commands/dispatch.h"
#include "outbound/relay_commands.h"
#include "outbound/stream_backlog.h"
#include "scripted_server.h"

namespace quorvel::outbound {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Harness;
using testing::ReceivedRequest;
using testing::Script;
using testing::ScriptedServer;

// Checks the flow control of a relayed event stream, first the byte counter by itself and then the
// path from server to host. A receipt keeps its bytes pending until its last copy goes, and a
// waiter gets room once enough bytes have been let go. The stream tests serve numbered records
// from a scripted server, run llm_stream against it through the harness, join the chunk events and
// compare the text with the body sent.
TEST(StreamBacklog, CountsBytesUntilTheLastCopyOfEachReceiptIsGone) {
  StreamBacklog backlog(100);
  commands::EventReceipt first = backlog.hold(60);
  // hold() does not refuse bytes past the limit: 60 + 50 = 110 is counted against 100, and the
  // excess shows in wait_for_room.
  commands::EventReceipt second = backlog.hold(50);
  EXPECT_EQ(backlog.pending(), 110u);
  // A deadline of now turns the wait into a plain test of the count.
  EXPECT_FALSE(backlog.wait_for_room(std::chrono::steady_clock::now()));
  commands::EventReceipt copy = first;
  first.release();
  EXPECT_EQ(backlog.pending(), 110u);
  copy.release();
  EXPECT_EQ(backlog.pending(), 50u);
  EXPECT_TRUE(backlog.wait_for_room(std::chrono::steady_clock::now()));
  { commands::EventReceipt dropped = backlog.hold(1000); }
  EXPECT_EQ(backlog.pending(), 50u);
}

TEST(StreamBacklog, AWaitEndsWhenAnotherThreadLetsAReceiptGo) {
  StreamBacklog backlog(10);
  // 11 bytes against a limit of 10 leave no room until the receipt goes. The test passes whether
  // the reset comes before the wait or during it.
  std::optional<commands::EventReceipt> held = backlog.hold(11);
  std::thread releaser([&held] { held.reset(); });
  EXPECT_TRUE(backlog.wait_for_room(std::chrono::steady_clock::now() + 60s));
  releaser.join();
  EXPECT_EQ(backlog.pending(), 0u);
}

// Numbered records, so that a lost or swapped piece shows in the comparison, cut to exactly
// `total` bytes. The cut can fall inside a character; 10,000,000 bytes end nine bytes into a
// record, at `data: {"n`, which is plain ASCII.
std::string body_of(std::size_t total) {
  std::string body;
  body.reserve(total);
  for (std::size_t i = 0; body.size() < total; ++i) {
    body += "data: {\"n\":" + std::to_string(i) + ",\"t\":\"中文\"}\n\n";
  }
  body.resize(total);
  return body;
}

Script stream_of(const std::string& body, std::size_t piece = 64 * 1024) {
  Script script = Script::head(200, {"Content-Type: text/event-stream"});
  // Pieces are cut by byte count and may split a record or a character; substr shortens the last
  // one.
  for (std::size_t at = 0; at < body.size(); at += piece) script.send(body.substr(at, piece));
  return script;
}

json stream_args(const std::string& url) {
  return json{{"url", url}, {"body", "{}"}, {"eventId", "p"}};
}

// A host that takes no event: it keeps every receipt, and notes how many bytes of events were
// on their way each time the stream emitted a chunk.
struct HoldingHost {
  std::mutex mutex;
  std::vector<commands::EventReceipt> held;
  std::size_t held_bytes = 0;
  std::size_t most_held_at_chunk = 0;
  std::string text;
  std::vector<std::string> names;

  void attach(commands::CommandContext& context) {
    context.emit_event = [this](std::string name, std::string payload,
                                commands::EventReceipt receipt) {
      std::lock_guard lock(mutex);
      if (name == "llm-chunk-p") {
        // Taken before this chunk is added, so the maximum is what was outstanding when the stream
        // chose to emit, without the chunk itself. Sizes are those of the JSON payload, escapes
        // included.
        most_held_at_chunk = std::max(most_held_at_chunk, held_bytes);
        text += json::parse(payload).get<std::string>();
      }
      held_bytes += payload.size();
      held.push_back(std::move(receipt));
      names.push_back(name);
    };
  }
};

TEST(StreamPacing, TheTransferWaitsWhileThePageHasNotTakenItsEvents) {
  const std::string body = body_of(std::size_t{24} * 1024 * 1024);
  // The handler refers to `body`, which is declared first and so outlives the server.
  ScriptedServer server([&](const ReceivedRequest&) { return stream_of(body); });
  Harness h;
  h.context.outbound.time_scale = 0.01;  // the stream's 300 s -> 3 s
  HoldingHost host;
  host.attach(h.context);
  // Nothing is taken: the stream can only wait until its own time-out.
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
  std::lock_guard lock(host.mutex);
  ASSERT_FALSE(host.names.empty());
  EXPECT_EQ(host.names.back(), "llm-error-p");
  EXPECT_EQ(std::count(host.names.begin(), host.names.end(), "llm-error-p"), 1);
  EXPECT_LE(host.most_held_at_chunk, kMaxStreamBacklog);
  EXPECT_LT(host.text.size(), body.size());
  EXPECT_EQ(host.text, body.substr(0, host.text.size()));
}

TEST(StreamPacing, AStreamWhoseEventsAreTakenArrivesWholeAndInOrder) {
  const std::string body = body_of(std::size_t{10} * 1000 * 1000);
  ScriptedServer server([&](const ReceivedRequest&) { return stream_of(body, 16 * 1024); });
  Harness h;
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
  EXPECT_EQ(h.chunks("p", "llm-done-"), body);
}

TEST(StreamPacing, AStreamEndsWithAnErrorPastItsTotalHavingDeliveredAnExactPrefix) {
  const std::string body = body_of(kMaxStreamTotal + std::size_t{8} * 1024 * 1024);
  ScriptedServer server([&](const ReceivedRequest&) { return stream_of(body); });
  Harness h;
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
  const std::string text = h.chunks("p", "llm-error-");
  EXPECT_EQ(h.taken().back().payload, std::string(kStreamTooLong));
  EXPECT_LE(text.size(), kMaxStreamTotal);
  EXPECT_GT(text.size(), kMaxStreamTotal - std::size_t{1024} * 1024);
  EXPECT_TRUE(text == body.substr(0, text.size()));
}

// Numbered ASCII records cut at `total` bytes, so that a text cut anywhere is still readable.
std::string ascii_body_of(std::size_t total) {
  std::string body;
  // A record is 14 bytes plus its digits, so the 32 spare bytes hold the overshoot of the last
  // one.
  body.reserve(total + 32);
  for (std::size_t i = 0; body.size() < total; ++i) {
    body += "data: {\"n\":" + std::to_string(i) + "}\n\n";
  }
  body.resize(total);
  return body;
}

TEST(StreamPacing, AStreamOfExactlyItsTotalArrivesWholeAndOneByteMoreEndsWithTheError) {
  struct Case {
    std::size_t size;
    bool whole;
  };
  // The limit is inclusive. ASCII matters here: a character cut at the end would decode to a
  // replacement and spoil the exact comparison.
  for (const Case c : {Case{kMaxStreamTotal, true}, Case{kMaxStreamTotal + 1, false}}) {
    SCOPED_TRACE(c.size);
    const std::string body = ascii_body_of(c.size);
    ScriptedServer server([&](const ReceivedRequest&) { return stream_of(body); });
    Harness h;
    EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
    const std::string text = h.chunks("p", c.whole ? "llm-done-" : "llm-error-");
    if (c.whole) {
      EXPECT_EQ(text.size(), body.size());
      EXPECT_TRUE(text == body);
    } else {
      EXPECT_EQ(h.taken().back().payload, std::string(kStreamTooLong));
      EXPECT_LE(text.size(), kMaxStreamTotal);
      EXPECT_TRUE(text == body.substr(0, text.size()));
    }
  }
}

}  // namespace
}  // namespace quorvel::outbound
