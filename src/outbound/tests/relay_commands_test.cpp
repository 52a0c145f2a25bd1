// The model relay and page-text commands end to end against the scripted loopback server:
// what goes out, what comes back as answers and events, and how failures read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "command_harness.h"
#include "commands/dispatch.h"
#include "outbound/guard.h"
#include "outbound/http_client.h"
#include "outbound/relay_commands.h"
#include "scripted_server.h"

namespace quorvel::outbound {

// A route with peers that no guard checked, to reach the client's own check at connect time.
struct UncheckedRouteForTest {
  // Fills allowed_peers_ directly, so no lookup and no address check has run on these peers. Going
  // through the normal guard instead would refuse them before the client's own check could be
  // reached.
  static Route allowing(std::vector<SocketAddress> peers) {
    Route route;
    route.allowed_peers_ = std::move(peers);
    return route;
  }
};

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Event;
using testing::Harness;
using testing::ReceivedRequest;
using testing::Script;
using testing::ScriptedServer;

// The body is a string that holds JSON text, not a nested object, so a test can also pass text
// that does not parse. Tests add extraHeaders or eventId to the result.
json model_args(const std::string& url, const std::string& body = R"({"model":"m"})") {
  return json{{"url", url}, {"apiKey", "sk-test"}, {"body", body}};
}

// The id becomes the end of the event names, so the default "s1" leads to events such as
// llm-error-s1.
json stream_args(const std::string& url, const std::string& id = "s1") {
  json args = model_args(url);
  args["eventId"] = id;
  return args;
}

ScriptedServer reply_server(int status, std::string body,
                            std::vector<std::string> headers = {"Content-Type: text/plain"}) {
  // Captured by value: the server calls the handler after this function has returned, when
  // references to its parameters would dangle.
  return ScriptedServer(
      [=](const ReceivedRequest&) { return Script::reply(status, body, headers); });
}

TEST(LlmCall, SendsTheBodyCompactWithSortedKeysAndAnswersTheText) {
  ScriptedServer server = reply_server(200, "{\"ok\":\"中\"}", {"Content-Type: application/json"});
  Harness h;
  const commands::Answer answer = h.call(
      "llm_call",
      model_args(
          server.url("/v1/chat/completions"),
          R"({ "model": "m", "stream": false, "messages": [ {"role":"user","content":"你好"} ] })"));
  ASSERT_TRUE(answer.ok) << answer.text;
  // The answer is itself JSON: the reply's text encoded as one JSON string. Parsing it gives back
  // the text as it was, not an object with the key "ok".
  EXPECT_EQ(json::parse(answer.text), "{\"ok\":\"中\"}");
  ASSERT_EQ(server.requests().size(), 1u);
  const ReceivedRequest request = server.requests()[0];
  EXPECT_EQ(request.request_line(), "POST /v1/chat/completions HTTP/1.1");
  // The body is parsed and written anew, which drops the spaces and sorts the keys at each level:
  // messages, model, stream outside, and content before role inside.
  EXPECT_EQ(request.body,
            R"({"messages":[{"content":"你好","role":"user"}],"model":"m","stream":false})");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("authorization"), "Bearer sk-test");
  // The caller set neither header, so their absence shows that the client adds none of its own.
  EXPECT_FALSE(request.has_header("user-agent"));
  EXPECT_FALSE(request.has_header("expect"));
  // llm_call reports only through its answer; events belong to llm_stream.
  EXPECT_TRUE(h.taken().empty());
}

TEST(LlmCall, AnyJsonValueIsABody) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  // The body need not be an object: null, a number, an array and a string all pass. The four calls
  // share one server, so the requests are found below in call order.
  for (const char* body : {"null", "42", "[1,2.5]", "\"x\""}) {
    EXPECT_TRUE(h.call("llm_call", model_args(server.url(), body)).ok) << body;
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].body, "null");
  EXPECT_EQ(requests[1].body, "42");
  EXPECT_EQ(requests[2].body, "[1,2.5]");
}

TEST(ModelHeaders, BearerAndExtraHeadersInOrderWithReplacement) {
  struct Case {
    const char* name;
    json api_key;  // null: the key is left out
    bool key_present;
    json extra;
    std::optional<std::string> authorization;
    std::string content_type;
  };
  // A null key counts as absent and sends no Authorization, while an empty string still counts as
  // a key and sends the scheme alone. Extra headers are matched without regard to case:
  // "authorization" replaces the bearer line rather than adding a second one.
  const Case cases[] = {
      {"absent key", nullptr, false, nullptr, std::nullopt, "application/json"},
      {"null key", nullptr, true, nullptr, std::nullopt, "application/json"},
      {"empty key", "", true, nullptr, "Bearer", "application/json"},
      {"extra replaces bearer", "sk", true, json{{"authorization", "Token t"}}, "Token t",
       "application/json"},
      {"extra replaces content type", "sk", true,
       json{{"Content-Type", "application/json; charset=utf-8"}}, "Bearer sk",
       "application/json; charset=utf-8"},
      {"extra adds", "sk", true, json{{"X-Title", "Quorvel\t中"}}, "Bearer sk", "application/json"},
  };
  for (const Case& c : cases) {
    // A new server for each case, so that request 0 is the one this case sent.
    ScriptedServer server = reply_server(200, "ok");
    Harness h;
    json args = {{"url", server.url()}, {"body", "{}"}};
    if (c.key_present) args["apiKey"] = c.api_key;
    if (!c.extra.is_null()) args["extraHeaders"] = c.extra;
    ASSERT_TRUE(h.call("llm_call", args).ok) << c.name;
    const ReceivedRequest request = server.requests().at(0);
    // Both sides may be empty: a missing header equals std::nullopt, which is how the first two
    // cases check that no Authorization went out.
    EXPECT_EQ(request.header("authorization"), c.authorization) << c.name;
    EXPECT_EQ(request.header("content-type"), c.content_type) << c.name;
    // header() gives the value without its trailing space, so the exact bytes "Bearer " can only
    // be seen in the raw head.
    if (std::string(c.name) == "empty key") {
      EXPECT_NE(request.head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos)
          << request.head;
    }
    if (std::string(c.name) == "extra adds") {
      EXPECT_EQ(request.header("x-title"), "Quorvel\t中");
    }
  }
}

TEST(ModelHeaders, HeadersThatFrameTheRequestAreRefusedByNameBeforeAnythingIsSent) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  // Each pair holds the spelling the caller used and the one the message must show: "te" is
  // reported as "TE", whatever the case of the input.
  const std::pair<const char*, const char*> cases[] = {
      {"Content-Length", "Content-Length"},
      {"content-length", "Content-Length"},
      {"Transfer-Encoding", "Transfer-Encoding"},
      {"HOST", "Host"},
      {"Connection", "Connection"},
      {"te", "TE"},
      {"Upgrade", "Upgrade"},
  };
  for (const char* command : {"llm_call", "llm_stream"}) {
    for (const auto& [name, canonical] : cases) {
      json args = stream_args(server.url());
      // X-Fine alone would be accepted. One refused name is enough to stop the whole request; it
      // is not dropped while the rest is sent.
      args["extraHeaders"] = json{{"X-Fine", "1"}, {name, "0 secret-value"}};
      const commands::Answer answer = h.call(command, args);
      EXPECT_FALSE(answer.ok) << command << " " << name;
      // The message is the fixed text plus the canonical name and nothing else, so no part of the
      // header's value can appear in it.
      EXPECT_EQ(answer.text, std::string(kClientOwnedHeader) + canonical) << command << " " << name;
      EXPECT_EQ(answer.text.find("secret"), std::string::npos);
    }
  }
  // Both commands refuse before they connect, and llm_stream does so through its answer, without
  // an error event.
  EXPECT_EQ(server.connection_count(), 0u);
  EXPECT_TRUE(h.taken().empty());
  // Names that merely contain one of them are ordinary headers.
  json args = model_args(server.url());
  args["extraHeaders"] = json{{"X-Host", "h"}, {"Content-Length-Hint", "5"}};
  ASSERT_TRUE(h.call("llm_call", args).ok);
  EXPECT_EQ(server.requests().at(0).header("x-host"), "h");
}

TEST(ModelHeaders, InvalidHeadersFailBeforeAnythingIsSentWithoutEchoingTheValue) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  // The length 3 is needed for the value with the zero byte: without it the string would end at
  // that byte and become the valid value "a". The names fail for a space, for being empty and for
  // a colon, which would end the name early.
  const std::pair<json, std::string_view> cases[] = {
      {json{{"X-A", "secret\r\nInjected: 1"}}, kInvalidHeaderValue},
      {json{{"X-A", std::string("a\0b", 3)}}, kInvalidHeaderValue},
      {json{{"X-A", "a\x7f"}}, kInvalidHeaderValue},
      {json{{"Bad Name", "v"}}, kInvalidHeaderName},
      {json{{"", "v"}}, kInvalidHeaderName},
      {json{{"X:A", "v"}}, kInvalidHeaderName},
  };
  for (const auto& [extra, message] : cases) {
    json args = model_args(server.url());
    args["extraHeaders"] = extra;
    const commands::Answer answer = h.call("llm_call", args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, message);
  }
  // The key becomes part of the Authorization value, so a line break in it gives the same error as
  // one in an extra header.
  json bad_key = model_args(server.url());
  bad_key["apiKey"] = "sk-\nsecret";
  EXPECT_EQ(h.call("llm_stream",
                   [&] {
                     // The event id makes this a complete stream call, so that the key is the only
                     // thing wrong with it.
                     json a = bad_key;
                     a["eventId"] = "k";
                     return a;
                   }())
                .text,
            kInvalidHeaderValue);
  EXPECT_EQ(server.connection_count(), 0u);
  EXPECT_TRUE(h.taken().empty());
}

TEST(ModelArguments, RefusedBeforeAnyRequest) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  json not_json = stream_args(server.url());
  not_json["body"] = "{model: 1}";
  const commands::Answer a1 = h.call("llm_stream", not_json);
  EXPECT_FALSE(a1.ok);
  EXPECT_NE(a1.text.find("line 1"), std::string::npos) << a1.text;

  // A space and a dot are both refused in an id. The stream test below uses "chat-1/a:b_c", which
  // shows that hyphen, slash, colon and underscore are accepted.
  json bad_id = stream_args(server.url(), "chat 1");
  EXPECT_EQ(h.call("llm_stream", bad_id).text, kInvalidEventId);
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url(), "id.1")).text, kInvalidEventId);

  // extraHeaders must be an object whose values are strings: an array is refused, and so is the
  // number 1, which is not turned into "1".
  json bad_headers = model_args(server.url());
  bad_headers["extraHeaders"] = json::array({"a"});
  EXPECT_FALSE(h.call("llm_call", bad_headers).ok);
  json bad_value = model_args(server.url());
  bad_value["extraHeaders"] = json{{"X-A", 1}};
  EXPECT_FALSE(h.call("llm_call", bad_value).ok);

  EXPECT_EQ(h.call("llm_call", model_args("http://192.168.1.1/")).text, kUrlNeedsHttps);
  EXPECT_EQ(h.call("fetch_text", json{{"url", "https://[::ffff:10.0.0.1]/"}}).text, kIpRefused);
  EXPECT_FALSE(h.call("llm_call", json{{"url", server.url()}}).ok);  // body missing
  // Raw bytes are no argument object, even when they read as one.
  for (const char* command : {"llm_stream", "fetch_text"}) {
    // The last argument sends the same JSON as raw bytes. The arguments are otherwise valid, so
    // the refusal comes from the form of the payload alone.
    EXPECT_EQ(h.call(command, stream_args(server.url()), true).text,
              std::string("invalid args `url` for command `") + command + "`: command `" + command +
                  "` expected a value for key `url` but the call used a raw bytes payload");
  }
  EXPECT_EQ(server.connection_count(), 0u);
  EXPECT_TRUE(h.taken().empty());
}

TEST(LlmCall, NonSuccessIsAMessageWithA500CharacterExcerptAndRedirectsAreNotFollowed) {
  std::string body;
  // Each of these characters takes three bytes in UTF-8. The excerpt counts characters, so 500 of
  // the 600 remain, which is 1500 bytes; a cut at 500 bytes would split a character.
  for (int i = 0; i < 600; ++i) body += "错";
  ScriptedServer server([&](const ReceivedRequest&) {
    // The redirect leads to another port. Following it would replace the 301 that the answer must
    // report.
    return Script::reply(301, body,
                         {"Location: http://127.0.0.1:1/elsewhere", "Content-Type: text/plain"});
  });
  Harness h;
  const commands::Answer answer = h.call("llm_call", model_args(server.url()));
  ASSERT_FALSE(answer.ok);
  std::string expected = "HTTP 301 Moved Permanently: ";
  for (int i = 0; i < 500; ++i) expected += "错";
  EXPECT_EQ(answer.text, expected);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(FetchText, AnswersTheBodyWhateverTheStatusWithItsCharset) {
  // The six bytes are three GBK characters. Read as UTF-8 they would be invalid, so the text below
  // can only come from the charset in the header.
  ScriptedServer server =
      reply_server(404, "\xD5\xD2\xB2\xBB\xB5\xBD", {"Content-Type: text/html; charset=gbk"});
  Harness h;
  const commands::Answer answer = h.call("fetch_text", json{{"url", server.url("/release?x=1")}});
  // Unlike llm_call, fetch_text treats a 404 as an answer and returns its body without a status
  // line.
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(json::parse(answer.text), "找不到");
  const ReceivedRequest request = server.requests().at(0);
  EXPECT_EQ(request.request_line(), "GET /release?x=1 HTTP/1.1");
  // fetch_text names itself to the server, while llm_call sends no User-Agent.
  EXPECT_EQ(request.header("user-agent"), "Mozilla/5.0 (compatible; my-app-version-check/1.0)");
  EXPECT_FALSE(request.has_header("authorization"));
}

TEST(LlmStream, PiecesBecomeChunksThenOneDoneAndASplitCharacterArrivesWhole) {
  ScriptedServer server([](const ReceivedRequest&) {
    // The declared charset is wrong on purpose: E4 B8 AD is UTF-8 for 中. A successful stream is
    // decoded as UTF-8 whatever the header says, while an error body follows its charset, as a
    // later test shows.
    Script script = Script::head(200, {"Content-Type: text/event-stream; charset=gbk"});
    // The delays make it likely that the three bytes of one character arrive in separate reads.
    // The decoder has to keep E4, then E4 B8, until AD completes it.
    script.send("data: a\xE4")
        .delay(40ms)
        .send("\xB8")
        .delay(40ms)
        .send("\xAD\n\n")
        .delay(40ms)
        .send("data: [DONE]\n\n");
    return script;
  });
  Harness h;
  const commands::Answer answer = h.call("llm_stream", stream_args(server.url(), "chat-1/a:b_c"));
  ASSERT_TRUE(answer.ok) << answer.text;
  // The call's own answer is just JSON null; the text travels in events.
  EXPECT_EQ(answer.text, "null");
  // The result is the text of the chunks joined together, so the test does not depend on how the
  // network divided it.
  EXPECT_EQ(h.chunks("chat-1/a:b_c", "llm-done-"), "data: a中\n\ndata: [DONE]\n\n");
  EXPECT_TRUE(h.taken().back().payload.is_null());
  for (const Event& e : h.taken()) {
    if (e.payload.is_string()) {
      // EF BF BD is the replacement character U+FFFD. It would appear in a chunk if the pieces of
      // the split character were decoded one by one.
      EXPECT_EQ(e.payload.get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
    }
  }
}

TEST(LlmStream, InvalidUtf8AndACutLastCharacterBecomeReplacements) {
  ScriptedServer server([](const ReceivedRequest&) {
    Script script = Script::head(200);
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // "a" is one.
    script
        .send(
            "\xFF"
            "a")
        .delay(30ms)
        .send("\xC0\xAF")
        .delay(30ms)
        .send("b\xE4\xB8");
    return script;
  });
  Harness h;
  ASSERT_TRUE(h.call("llm_stream", stream_args(server.url())).ok);
  // FF gives one replacement. C0 AF gives two, since C0 can never start a character and AF cannot
  // stand alone. E4 B8 is a valid start that the end of the body cuts off, so it is held back and
  // then becomes one replacement at the end.
  EXPECT_EQ(h.chunks("s1", "llm-done-"),
            "\xEF\xBF\xBD"
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(LlmStream, NonSuccessGivesOneErrorEventWithA300CharacterExcerptInTheReplysCharset) {
  std::string gbk;
  for (int i = 0; i < 400; ++i) gbk += "\xD6\xD0";  // 中
  ScriptedServer server = reply_server(429, gbk, {"Content-Type: application/json; charset=GBK"});
  Harness h;
  const commands::Answer answer = h.call("llm_stream", stream_args(server.url()));
  // Once a reply has arrived, its status is reported as an event and the call itself still answers
  // null.
  EXPECT_EQ(answer.text, "null");
  const std::vector<Event> events = h.taken();
  // The error event is the only one: no chunk comes before it and no done event after it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "llm-error-s1");
  std::string expected = "HTTP 429 Too Many Requests: ";
  // The limit here is 300 characters, against 500 in llm_call. The 400 sent are cut after
  // decoding, so two-byte GBK characters count as one each.
  for (int i = 0; i < 300; ++i) expected += "中";
  EXPECT_EQ(events[0].payload, expected);
}

TEST(LlmStream, NonSuccessWithAnUnreadableBodyHasAnEmptyDetail) {
  ScriptedServer server([](const ReceivedRequest&) {
    Script script;
    // The head promises 100 bytes but only the 7 of "partial" come before the close, so reading
    // the body fails. The status is still reported, and the incomplete text is left out of the
    // detail.
    script.send("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100\r\n\r\npartial").close();
    return script;
  });
  Harness h;
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
  const std::vector<Event> events = h.taken();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "llm-error-s1");
  EXPECT_EQ(events[0].payload, "HTTP 500 Internal Server Error: ");
}

TEST(LlmStream, ABrokenBodyGivesItsChunksThenExactlyOneError) {
  // Run over plain TCP and over TLS, because an early close reaches the client by a different path
  // in each.
  for (bool tls : {false, true}) {
    const testing::TestCa ca = testing::TestCa::make({});
    ScriptedServer::Options options;
    // The options hold a pointer to ca, so ca is declared before the server and outlives it.
    if (tls) options.tls = &ca;
    ScriptedServer server(options, [](const ReceivedRequest&) {
      Script script;
      // 18 of the promised 1000 bytes are sent. Without a length, the close could pass for the
      // normal end of the body.
      script.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\ndata: 1\n\n")
          .delay(30ms)
          .send("data: 2\n\n")
          .close();
      return script;
    });
    Harness h;
    h.context.outbound.ca_pem = ca.ca_pem;
    EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
    // Chunks already delivered stay delivered; the failure only replaces the done event with an
    // error event.
    EXPECT_EQ(h.chunks("s1", "llm-error-"), "data: 1\n\ndata: 2\n\n");
    const json error = h.taken().back().payload;
    ASSERT_TRUE(error.is_string());
    EXPECT_TRUE(error.get<std::string>().starts_with("error reading response body")) << error;
  }
}

TEST(LlmStream, InformationalRepliesAreSkipped) {
  ScriptedServer server([](const ReceivedRequest&) {
    Script script;
    // Two interim heads come before the real one. Taking the 100 or the 103 for the final status
    // would turn this good reply into an error event.
    script.send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n")
        .delay(20ms)
        .send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    return script;
  });
  Harness h;
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url())).text, "null");
  EXPECT_EQ(h.chunks("s1", "llm-done-"), "ok");
}

TEST(LlmStream, ASendingFailureRejectsTheCallWithoutEvents) {
  std::uint16_t closed_port = 0;
  {
    // The server is used only to obtain a free port. It is destroyed at the end of the block,
    // after which nothing listens there.
    ScriptedServer gone = reply_server(200, "");
    closed_port = gone.port();
  }
  Harness h;
  const commands::Answer answer =
      h.call("llm_stream", stream_args("http://127.0.0.1:" + std::to_string(closed_port) + "/"));
  // No reply ever began, so the failure is the call's answer and not an event, unlike a failure
  // after the head.
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.text.starts_with("error sending request")) << answer.text;
  EXPECT_TRUE(h.taken().empty());
}

TEST(Pinning, ANameResolvedToAPrivateAddressIsRefusedWithNothingSent) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  int lookups = 0;
  h.context.outbound.resolver = [&](const std::string&, std::uint16_t port) {
    ++lookups;
    ResolveResult r;
    // The first address is where the server listens, so a client that simply tried them in turn
    // would connect. The lookup is refused as a whole instead of using part of it.
    r.addresses = {SocketAddress{*parse_ip_literal("127.0.0.1"), port},
                   SocketAddress{*parse_ip_literal("10.1.2.3"), port}};
    return r;
  };
  EXPECT_EQ(
      h.call("llm_call", model_args("http://localhost:" + std::to_string(server.port()) + "/"))
          .text,
      kLookupRefused);
  // One lookup only: a second could return addresses other than those that were checked.
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(Pinning, TheConnectionGoesToThePinnedAddressOnly) {
  // Bound only to 127.0.0.2: reaching it proves that the pinned address was dialled.
  const testing::TestCa ca = testing::TestCa::make({"models.quorvel.test"});
  ScriptedServer::Options options;
  options.bind = "127.0.0.2";
  options.tls = &ca;
  ScriptedServer server(options,
                        [](const ReceivedRequest&) { return Script::reply(200, "pinned"); });
  Harness h;
  h.context.outbound.ca_pem = ca.ca_pem;
  std::vector<std::string> looked_up;
  h.context.outbound.resolver = [&](const std::string& host, std::uint16_t port) {
    looked_up.push_back(host);
    ResolveResult r;
    r.addresses = {SocketAddress{*parse_ip_literal("127.0.0.2"), port}};
    return r;
  };
  const commands::Answer answer =
      h.call("llm_call", model_args(server.url_for_host("MODELS.quorvel.test", "/v1")));
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(json::parse(answer.text), "pinned");
  // The host is put in lower case before the lookup, and the Host header below shows the same form
  // with the port kept.
  EXPECT_EQ(looked_up, std::vector<std::string>{"models.quorvel.test"});
  EXPECT_EQ(server.requests().at(0).header("host"),
            "models.quorvel.test:" + std::to_string(server.port()));
}

TEST(Pinning, OpenSocketRefusesAnAddressThatWasNotChecked) {
  ScriptedServer server = reply_server(200, "ok");
  // The port is the server's own, so only the address differs from what the URL needs.
  HttpRequest request(UncheckedRouteForTest::allowing(
      {SocketAddress{*parse_ip_literal("127.0.0.3"), server.port()}}));
  request.url = server.url();
  ResponseHandlers handlers;
  // perform is called directly, which bypasses the guard that the commands go through.
  TransferOutcome outcome = perform(request, handlers);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, OutboundError::Connect);
  // rfind with position 0 looks only at the start, so this checks a prefix; the text after the
  // arrow is left open.
  EXPECT_EQ(
      describe_request_error(*outcome.failure).rfind("连接失败: error sending request -> ", 0), 0u)
      << describe_request_error(*outcome.failure);
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(Tls, TheSystemStoreDoesNotTrustTheTestCa) {
  const testing::TestCa ca = testing::TestCa::make({});
  ScriptedServer::Options options;
  options.tls = &ca;
  ScriptedServer server(options, [](const ReceivedRequest&) { return Script::reply(200, "ok"); });
  Harness h;
  // This harness gets no ca_pem, unlike the other TLS tests, so the server's certificate has no
  // known issuer.
  const commands::Answer answer = h.call("llm_call", model_args(server.url()));
  EXPECT_FALSE(answer.ok);
  // Requests are counted here, not connections: the TCP connection may open before the handshake
  // fails, but no request may follow it.
  EXPECT_TRUE(server.requests().empty());

  // The same transfer again, one level lower, because the command's answer is only text and the
  // kind of failure can be checked here.
  GuardedRequest guarded = guarded_request(server.url(), OutboundSettings{});
  ASSERT_TRUE(guarded.request) << guarded.error;
  ResponseHandlers handlers;
  TransferOutcome outcome = perform(*guarded.request, handlers);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, OutboundError::Connect);
}

TEST(Timeouts, TheTotalTimeOutCutsACallAndAStream) {
  ScriptedServer server([](const ReceivedRequest& request) {
    Script script = Script::head(200);
    if (request.request_line().find("/stream") != std::string::npos) script.send("data: 1\n\n");
    // The connection stays open with nothing more sent, so only the client's own time limit can
    // end the transfer.
    return script.silence();
  });
  Harness h;
  h.context.outbound.time_scale = 0.002;  // 120 s -> 240 ms, 300 s -> 600 ms
  const commands::Answer call = h.call("llm_call", model_args(server.url("/call")));
  EXPECT_FALSE(call.ok);
  EXPECT_NE(call.text.find("Timeout was reached"), std::string::npos) << call.text;

  // The head and one chunk have arrived when the time runs out, so the stream ends with an error
  // event while the call still answers null.
  EXPECT_EQ(h.call("llm_stream", stream_args(server.url("/stream"))).text, "null");
  EXPECT_EQ(h.chunks("s1", "llm-error-"), "data: 1\n\n");
  EXPECT_NE(h.taken().back().payload.get<std::string>().find("Timeout was reached"),
            std::string::npos);
}

TEST(HostileReplies, EndlessBodiesAndHeadsEndWithAnError) {
  ScriptedServer server([](const ReceivedRequest& request) {
    Script script;
    if (request.request_line().find("/body") != std::string::npos) {
      script = Script::head(200);
      const std::string mebibyte(1 << 20, 'x');
      // 40 MiB in all, more than either llm_call or fetch_text will collect. Both give up with an
      // error and do not return a shortened text.
      for (int i = 0; i < 40; ++i) script.send(mebibyte);
    } else {
      script.send("HTTP/1.1 200 OK\r\n");
      const std::string header = "X-Filler: " + std::string(1000, 'y') + "\r\n";
      std::string block;
      for (int i = 0; i < 1000; ++i) block += header;
      // Each header line is 1012 bytes, so a block is 1,012,000 bytes and the twenty come to about
      // 20 MB. The blank line that would end the head is never sent.
      for (int i = 0; i < 20; ++i) script.send(block);
    }
    return script;
  });
  Harness h;
  const commands::Answer body = h.call("llm_call", model_args(server.url("/body")));
  EXPECT_EQ(body.text, "error reading response body: response body too large");
  const commands::Answer fetched = h.call("fetch_text", json{{"url", server.url("/body")}});
  EXPECT_EQ(fetched.text, "error reading response body: response body too large");
  const commands::Answer heads = h.call("llm_stream", stream_args(server.url("/heads")));
  // The head never became complete, so this counts as a failed sending and rejects the call, as a
  // refused connection does.
  EXPECT_FALSE(heads.ok);
  EXPECT_TRUE(heads.text.starts_with("error sending request")) << heads.text;
}

TEST(Descriptors, RunningOutOfThemIsReportedAsSuch) {
  // The threadsafe style starts the test program anew for the child process instead of only
  // forking it, which matters when threads are in use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The body runs in a child process, so the lowered limit and the used-up descriptors do not
  // reach the other tests.
  EXPECT_EXIT(
      {
        Harness h;
        std::string url;
        {
          ScriptedServer server = reply_server(200, "ok");
          url = server.url();
          // One call first, as a running program has made: the sanitizers' type checks then
          // know the types involved, since with no descriptor left they cannot read memory.
          if (!h.call("fetch_text", json{{"url", url}}).ok) std::exit(2);
        }
        // The server is gone with every descriptor of its threads: none comes free while the
        // test takes them all, which would let the call below connect to no one.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> taken;
        for (int fd = 0; fd >= 0;) {
          // dup hands out free descriptors until the limit of 64 is reached; then it returns -1,
          // which ends the loop.
          fd = dup(0);
          if (fd >= 0) taken.push_back(fd);
        }
        const commands::Answer answer = h.call("fetch_text", json{{"url", url}});
        for (int fd : taken) close(fd);
        std::fprintf(stderr, "%s\n", answer.text.c_str());
        std::exit(answer.text.find("no file descriptor left for a connection: Too many open "
                                   "files") != std::string::npos
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HostileRequests, LargeHeaderValuesAreSentIntactUpToABoundThenRefused) {
  ScriptedServer server = reply_server(200, "ok");
  Harness h;
  json args = model_args(server.url());
  // 200 KiB must pass whole and 1 MiB below is refused, so the bound on the request's headers lies
  // between the two.
  args["extraHeaders"] = json{{"X-Large", std::string(200 * 1024, 'v')}};
  const commands::Answer answer = h.call("llm_call", args);
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(server.requests().at(0).header("x-large")->size(), std::size_t{200} * 1024);

  args["extraHeaders"] = json{{"X-Large", std::string(1 << 20, 'v')}};
  EXPECT_EQ(h.call("llm_call", args).text, "request headers too large");
  args["eventId"] = "big";
  EXPECT_EQ(h.call("llm_stream", args).text, "request headers too large");
  // The one connection is from the first call: both oversized requests were refused before
  // connecting.
  EXPECT_EQ(server.connection_count(), 1u);
  EXPECT_TRUE(h.taken().empty());
}

}  // namespace
}  // namespace quorvel::outbound
