// The network module through its C interface, loaded from the build as the driver loads it by a
// program that, like the driver, carries a C++ runtime of its own: arguments, answers, events,
// the credential store and the outbound settings pass, and a failure inside the module or in a
// host function lent to it comes back as the call's answer.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/abi_text.h"
#include "commands/key_commands.h"
#include "commands/network_module.h"
#include "credentials/memory_store.h"
#include "scripted_server.h"

namespace quorvel::commands {
namespace {

using outbound::testing::ReceivedRequest;
using outbound::testing::Script;
using outbound::testing::ScriptedServer;
using outbound::testing::TestCa;

const quorvel_network_module& loaded_module() {
  static const quorvel_network_module* module = [] {
    void* handle = ::dlopen(QUORVEL_NETWORK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return static_cast<const quorvel_network_module*>(nullptr);
    auto entry = reinterpret_cast<const quorvel_network_module* (*)()>(
        ::dlsym(handle, kNetworkModuleSymbol));
    return entry != nullptr ? entry() : nullptr;
  }();
  if (module == nullptr) throw std::runtime_error(std::string("no module: ") + ::dlerror());
  return *module;
}

struct Event {
  std::string name;
  std::string payload;
};

struct Host {
  CommandContext context;
  std::mutex mutex;
  std::vector<Event> events;

  Host() {
    context.credentials =
        credentials::make_memory_store(std::make_shared<credentials::MemoryStoreState>());
    context.emit_event = [this](std::string name, std::string payload, EventReceipt receipt) {
      std::lock_guard lock(mutex);
      events.push_back({std::move(name), std::move(payload)});
      receipt.release();
    };
  }

  std::optional<Answer> call(std::string_view command, std::string_view args_json) {
    JsonParseResult parsed = parse_json(args_json);
    if (!parsed.value) throw std::runtime_error("bad test arguments: " + parsed.error);
    CommandArgs args{command, std::move(*parsed.value), false};
    return run_in_network_module(loaded_module(), args, context);
  }
};

constexpr char kWereadArgs[] = R"({"apiName":"/user/notebooks","params":{}})";

TEST(NetworkModule, SpeaksThisBuildsInterfaceAndRefusesNamesItDoesNotOffer) {
  ASSERT_TRUE(is_compatible_network_module(loaded_module()));
  Host host;
  EXPECT_EQ(host.call("get_theme_detail", "{}"), std::nullopt);
  EXPECT_EQ(host.call("fetch_text ", R"({"url":"https://example.invalid/"})"), std::nullopt);
  // A rejection made inside the module, from arguments read there.
  EXPECT_EQ(host.call("fetch_text", R"({"url":1})"),
            Answer::error("invalid args `url` for command `fetch_text`: invalid type: integer, "
                          "expected a string"));
}

TEST(NetworkModule, StoreOutcomesAndAThrowingStoreComeBackAsAnswers) {
  struct Case {
    const char* what;
    credentials::CredentialStore store;
    Answer expected;
  };
  const credentials::StoreError platform{credentials::StoreErrorKind::PlatformFailure, "bus closed",
                                         ""};
  const Case cases[] = {
      {"empty store", {}, Answer::error("请先配置微信读书 API Key")},
      {"store error",
       {nullptr,
        [&](const credentials::Entry&) {
          return credentials::SecretRead{{}, platform};
        },
        nullptr},
       Answer::error("无法读取微信读书凭据: " + credentials::store_error_text(platform))},
      {"throwing store",
       {nullptr,
        [](const credentials::Entry&) -> credentials::SecretRead {
          throw std::runtime_error("the keyring went away");
        },
        nullptr},
       Answer::error("command `weread_call` failed: the keyring went away")},
  };
  for (const Case& c : cases) {
    Host host;
    if (c.store.read) {
      host.context.credentials = c.store;
      host.context.credentials.write = [](const credentials::Entry&, std::string_view) {
        return credentials::StoreStatus{};
      };
      host.context.credentials.remove = [](const credentials::Entry&) {
        return credentials::StoreStatus{};
      };
    }
    EXPECT_EQ(host.call("weread_call", kWereadArgs), c.expected) << c.what;
  }
}

TEST(NetworkModule, TheKeyTheGatewayAndTheCaOfTheHostReachTheRequest) {
  const TestCa ca = TestCa::make({});
  ScriptedServer::Options options;
  options.tls = &ca;
  ScriptedServer server(options, [](const ReceivedRequest&) {
    return Script::reply(200, R"({"errcode":0,"data":{"b":1}})",
                         {"Content-Type: application/json"});
  });
  Host host;
  host.context.outbound.ca_pem = ca.ca_pem;
  host.context.outbound.weread_gateway = server.url("");
  ASSERT_TRUE(weread_save_key(host.context.credentials, "wrk-key").ok);
  EXPECT_EQ(host.call("weread_call", kWereadArgs),
            Answer::value(R"({"data":{"b":1},"errcode":0})"));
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
  return R"({"url":")" + server.url() + R"(","apiKey":"k","body":"{}","eventId":"s1"})";
}

TEST(NetworkModule, EventsReachTheHostAndAFailingSendEndsTheCallWithItsReason) {
  ScriptedServer server = stream_server();
  Host host;
  ASSERT_EQ(host.call("llm_stream", stream_args(server)), Answer::null());
  ASSERT_FALSE(host.events.empty());
  std::string chunks;
  for (std::size_t i = 0; i + 1 < host.events.size(); ++i) {
    EXPECT_EQ(host.events[i].name, "llm-chunk-s1");
    JsonParseResult piece = parse_json(host.events[i].payload);
    ASSERT_TRUE(piece.value && piece.value->is_string()) << host.events[i].payload;
    chunks += piece.value->text;
  }
  EXPECT_EQ(chunks, "data: a\n\ndata: [DONE]\n\n");
  EXPECT_EQ(host.events.back().name, "llm-done-s1");
  EXPECT_EQ(host.events.back().payload, "null");

  // Receipts the host keeps until after the call are each let go once.
  Host holding;
  std::vector<EventReceipt> kept;
  holding.context.emit_event = [&kept](std::string, std::string, EventReceipt receipt) {
    kept.push_back(std::move(receipt));
  };
  ASSERT_EQ(holding.call("llm_stream", stream_args(server)), Answer::null());
  EXPECT_FALSE(kept.empty());
  kept.clear();

  Host failing;
  failing.context.emit_event = [](std::string, std::string, EventReceipt) {
    throw std::runtime_error("the page has gone");
  };
  EXPECT_EQ(failing.call("llm_stream", stream_args(server)),
            Answer::error("command `llm_stream` failed: the page has gone"));
}

TEST(NetworkModule, ArgumentNodesThatAreNotOneTreeAreRefused) {
  quorvel_json_node nodes[2] = {};
  nodes[0].kind = QUORVEL_JSON_OBJECT;
  nodes[0].count = 2;  // one child follows
  nodes[1].kind = QUORVEL_JSON_NULL;
  nodes[1].key = abi_bytes("url");
  quorvel_network_host host{};
  quorvel_network_call call{abi_bytes("fetch_text"), nodes, 2, 0, &host};
  AbiText text;
  quorvel_network_answer answer{1, text.sink()};
  ASSERT_EQ(loaded_module().run_command(&call, &answer), QUORVEL_NETWORK_ANSWERED);
  EXPECT_EQ(answer.ok, 0);
  EXPECT_EQ(text.text,
            "command `fetch_text` cannot start: its arguments reached the network module broken");
  nodes[0].count = 1;
  nodes[1].kind = 99;
  text.text.clear();
  ASSERT_EQ(loaded_module().run_command(&call, &answer), QUORVEL_NETWORK_ANSWERED);
  EXPECT_EQ(answer.ok, 0);
  EXPECT_NE(text.text.find("broken"), std::string::npos);
}

TEST(NetworkModule, AContextWithFunctionsTheModuleCannotTakeIsRefused) {
  Host host;
  host.context.outbound.proxy_for = [](const std::string&) { return std::string(); };
  EXPECT_THROW(host.call("fetch_text", R"({"url":"https://example.invalid/"})"),
               std::invalid_argument);
}

}  // namespace
}  // namespace quorvel::commands
