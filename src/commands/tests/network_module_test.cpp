// The network commands through the driver's own command table, whose network commands run in
// quorvel-network.so beside this program, loaded as the driver loads it: each call reaches the
// module with its arguments, raw-payload flag, credential store, events and outbound settings,
// and what the module answers or throws comes back as the call's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/key_commands.h"
#include "commands/network_module.h"
#include "commands/tests/test_support.h"
#include "scripted_server.h"

namespace quorvel::commands {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of `Answer` and outside the unnamed one below. A failed comparison then shows, say, `err` and
// the text instead of raw bytes.
void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.ok ? "ok " : "err ") << answer.text;
}

namespace {

using outbound::testing::ReceivedRequest;
using outbound::testing::Script;
using outbound::testing::ScriptedServer;
using outbound::testing::TestCa;

struct Event {
  std::string name;
  std::string payload;
};

// A host whose tasks run on the calling thread, so that a call has its answer when it returns.
struct Host : testing::MemoryContext {
  std::mutex mutex;
  std::vector<Event> events;

  Host() {
    context.spawn_task = [](std::function<void()> task) { task(); };
    context.hand_back = [](std::function<void()> closure) { closure(); };
    // The callback keeps a pointer to this very object, so a `Host` must stay where it was built:
    // in a copy, events would still land in the original. The receipt is released only after the
    // event has been stored.
    context.emit_event = [this](std::string name, std::string payload, EventReceipt receipt) {
      std::lock_guard lock(mutex);
      events.push_back({std::move(name), std::move(payload)});
      receipt.release();
    };
  }

  Answer call(std::string name, std::string payload, bool raw = false) {
    return testing::call(context, std::move(name), std::move(payload), raw);
  }
};

// Well-formed arguments, so that in the tests using them the answer depends on the credential
// store and the gateway, not on argument reading.
constexpr char kWereadArgs[] = R"({"apiName":"/user/notebooks","params":{}})";

TEST(NetworkModule, LoadsBesideTheProgramAndOffersEveryNetworkCommand) {
  const LoadedNetworkModule& loaded = network_module();
  // The later lines dereference `module`, so a failed load has to stop the test here, with the
  // loader's own reason.
  ASSERT_NE(loaded.module, nullptr) << loaded.error;
  ASSERT_NE(loaded.module->make_system_store, nullptr);
  std::vector<std::string_view> offered;
  for (const CommandEntry& entry : loaded.module->commands()) offered.push_back(entry.name);
  // The check runs one way: a command the table offers beyond `kNetworkCommandNames` does not fail
  // it, a listed name without an entry does.
  for (std::string_view name : kNetworkCommandNames) {
    EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
  }
  // A rejection made inside the module, from arguments read there.
  Host host;
  EXPECT_EQ(host.call("fetch_text", R"({"url":1})"),
            Answer::error("invalid args `url` for command `fetch_text`: invalid type: integer, "
                          "expected a string"));
}

TEST(NetworkModule, ARawPayloadReachesTheModuleAsRaw) {
  Host host;
  // The payload is not JSON either, so the wording matters: it speaks of a raw bytes payload
  // rather than a parse error, which shows that the flag arrived along with the bytes.
  EXPECT_EQ(host.call("fetch_text", "raw bytes", true),
            Answer::error("invalid args `url` for command `fetch_text`: command `fetch_text` "
                          "expected a value for key `url` but the call used a raw bytes payload"));
  // The same command with a JSON payload that lacks the key.
  EXPECT_EQ(host.call("fetch_text", "{}"),
            Answer::error("invalid args `url` for command `fetch_text`: command `fetch_text` "
                          "missing required key `url`"));
}

TEST(NetworkModule, EveryStoreOutcomeOfTheHostReachesTheModule) {
  using credentials::StoreError;
  using credentials::StoreErrorKind;
  struct Case {
    StoreError error;
    const char* expected;
  };
  // `NoEntry` has a message of its own that asks for a key; the other kinds share one prefix
  // followed by the store's text. The two strings of an error fill that text: `account` and `255`
  // become the attribute's name and its limit.
  const Case cases[] = {
      {{StoreErrorKind::NoEntry, "", ""}, "请先配置微信读书 API Key"},
      {{StoreErrorKind::NoStorageAccess, "bus closed", ""},
       "无法读取微信读书凭据: Couldn't access platform secure storage: bus closed"},
      {{StoreErrorKind::PlatformFailure, "it broke", ""},
       "无法读取微信读书凭据: Platform secure storage failure: it broke"},
      {{StoreErrorKind::BadEncoding, "", ""}, "无法读取微信读书凭据: Data is not UTF-8 encoded"},
      {{StoreErrorKind::TooLong, "account", "255"},
       "无法读取微信读书凭据: Attribute 'account' is longer than platform limit of 255 chars"},
      {{StoreErrorKind::Invalid, "service", "empty"},
       "无法读取微信读书凭据: Attribute service is invalid: empty"},
  };
  for (const Case& c : cases) {
    Host host;
    // Capturing the case by reference is fine because the call finishes within this pass of the
    // loop.
    host.context.credentials.read = [&c](const credentials::Entry&) {
      return credentials::SecretRead{{}, c.error};
    };
    EXPECT_EQ(host.call("weread_call", kWereadArgs), Answer::error(c.expected)) << c.expected;
  }

  // What a store function throws in the module is the call's answer.
  Host throwing;
  // The return type must be spelled out: a body that only throws would deduce `void`, which does
  // not convert to a function returning `SecretRead`.
  throwing.context.credentials.read = [](const credentials::Entry&) -> credentials::SecretRead {
    throw std::runtime_error("the keyring went away");
  };
  EXPECT_EQ(throwing.call("weread_call", kWereadArgs),
            Answer::error("command `weread_call` failed: the keyring went away"));
}

TEST(NetworkModule, TheKeyTheGatewayAndTheCaOfTheHostReachTheRequest) {
  const TestCa ca = TestCa::make({});
  ScriptedServer::Options options;
  // `options` holds only a pointer, so `ca` is declared before the server and destroyed after it.
  options.tls = &ca;
  ScriptedServer server(options, [](const ReceivedRequest&) {
    return Script::reply(200, R"({"errcode":0,"data":{"b":1}})",
                         {"Content-Type: application/json"});
  });
  Host host;
  // The authority is made for this test alone, so the module has to take it from the host's
  // settings to accept the server's certificate.
  host.context.outbound.ca_pem = ca.ca_pem;
  host.context.outbound.weread_gateway = server.url("");
  ASSERT_TRUE(weread_save_key(host.context.credentials, "wrk-key").ok);
  // The server sends `errcode` before `data`, while the expected answer has `data` first: the
  // reply is parsed and written anew, not passed through as text.
  EXPECT_EQ(host.call("weread_call", kWereadArgs),
            Answer::value(R"({"data":{"b":1},"errcode":0})"));
  // Stops the test on a wrong count, since the next line indexes the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer wrk-key");
}

ScriptedServer stream_server() {
  return ScriptedServer([](const ReceivedRequest&) {
    Script script = Script::head(200, {"Content-Type: text/event-stream"});
    script.send("data: a\n\n").send("data: [DONE]\n\n");
    return script;
  });
}

std::string stream_args(const ScriptedServer& server) {
  // The JSON is joined by hand without escaping, so the URL must hold no quotes or backslashes.
  // The `eventId` value `s1` becomes the suffix of the event names, as in `llm-chunk-s1`.
  return R"({"url":")" + server.url() + R"(","apiKey":"k","body":"{}","eventId":"s1"})";
}

TEST(NetworkModule, EventsReachTheHostAndAFailingSendEndsTheCallWithItsReason) {
  ScriptedServer server = stream_server();
  Host host;
  ASSERT_EQ(host.call("llm_stream", stream_args(server)), Answer::null());
  ASSERT_FALSE(host.events.empty());
  std::string chunks;
  // All events but the last must be chunks. Their number is left open, because the network may
  // split or join what the server sent; only the joined text is compared. Writing `i + 1 < size()`
  // avoids subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < host.events.size(); ++i) {
    EXPECT_EQ(host.events[i].name, "llm-chunk-s1");
    // A chunk's payload is a JSON string, so it is decoded before joining; its newlines are
    // escaped in the raw payload.
    JsonParseResult piece = parse_json(host.events[i].payload);
    ASSERT_TRUE(piece.value && piece.value->is_string()) << host.events[i].payload;
    chunks += piece.value->text;
  }
  EXPECT_EQ(chunks, "data: a\n\ndata: [DONE]\n\n");
  EXPECT_EQ(host.events.back().name, "llm-done-s1");
  EXPECT_EQ(host.events.back().payload, "null");

  Host failing;
  // Throws at the first event, so the call ends with an error answer built from the command's name
  // and the exception's text.
  failing.context.emit_event = [](std::string, std::string, EventReceipt) {
    throw std::runtime_error("the page has gone");
  };
  EXPECT_EQ(failing.call("llm_stream", stream_args(server)),
            Answer::error("command `llm_stream` failed: the page has gone"));
}

}  // namespace
}  // namespace quorvel::commands
