// The WeChat Read gateway call and the payment relay against the scripted loopback server.
#include <gtest/gtest.h>

#include <string>

#include "command_harness.h"
#include "commands/key_commands.h"
#include "credentials/entry.h"
#include "outbound/guard.h"
#include "outbound/http_status.h"
#include "outbound/service_commands.h"
#include "scripted_server.h"

namespace quorvel::outbound {
namespace {

using nlohmann::json;
using testing::Harness;
using testing::ReceivedRequest;
using testing::Script;
using testing::ScriptedServer;

// An HTTPS gateway on loopback standing in for the build's fixed address.
struct Gateway {
  testing::TestCa ca = testing::TestCa::make({});
  // The handler reads this and the status when a request arrives, so a test may change them after
  // construction. The keys are out of order on purpose, to show that the answer sorts them.
  std::string reply_body = R"({"errcode":0,"data":{"b":1,"a":2}})";
  int status = 200;
  // Declared after the fields its handler uses, so it is destroyed, and its threads joined, while
  // they still exist.
  std::unique_ptr<ScriptedServer> server;
  Harness h;

  explicit Gateway(bool store_key = true) {
    ScriptedServer::Options options;
    options.tls = &ca;
    server = std::make_unique<ScriptedServer>(options, [this](const ReceivedRequest&) {
      return Script::reply(status, reply_body, {"Content-Type: application/json"});
    });
    h.context.outbound.ca_pem = ca.ca_pem;
    // The empty path leaves a bare origin, to which the command adds its own path.
    h.context.outbound.weread_gateway = server->url("");
    if (store_key) {
      // The blanks around the key check that saving trims it. The counter is reset afterwards, so
      // that only the call under test is measured.
      EXPECT_TRUE(commands::weread_save_key(h.context.credentials, " wrk-key ").ok);
    }
    *h.store_reads = 0;
  }

  commands::Answer call(const json& args) { return h.call("weread_call", args); }
};

// A key is stored and the server is running, so neither can be the cause of a refusal.
TEST(WereadCall, RefusalsBeforeTheStoreIsTouched) {
  // The interface name must match exactly: a capital letter or a trailing blank is enough to
  // refuse it. Params must be an object, and a protocol field in it is refused even when its value
  // is null.
  const std::pair<json, std::string> cases[] = {
      {json{{"apiName", "/book/chapterinfo"}, {"params", json::object()}}, "不支持该微信读书接口"},
      {json{{"apiName", "/User/notebooks"}, {"params", json::object()}}, "不支持该微信读书接口"},
      {json{{"apiName", "/user/notebooks "}, {"params", json::object()}}, "不支持该微信读书接口"},
      {json{{"apiName", "/user/notebooks"}, {"params", nullptr}}, "微信读书请求参数必须是对象"},
      {json{{"apiName", "/user/notebooks"}, {"params", json::array()}},
       "微信读书请求参数必须是对象"},
      {json{{"apiName", "/user/notebooks"}, {"params", "x"}}, "微信读书请求参数必须是对象"},
      {json{{"apiName", "/user/notebooks"}, {"params", {{"skill_version", 1}}}},
       "请求参数不能覆盖协议字段"},
      {json{{"apiName", "/user/notebooks"}, {"params", {{"api_name", nullptr}}}},
       "请求参数不能覆盖协议字段"},
  };
  Gateway gateway;
  for (const auto& [args, message] : cases)
    EXPECT_EQ(gateway.call(args).text, message) << args.dump();
  // Both counters staying at zero shows that the arguments are checked before the key is read and
  // before a connection is opened.
  EXPECT_EQ(*gateway.h.store_reads, 0);
  EXPECT_EQ(gateway.server->connection_count(), 0u);
}

TEST(WereadCall, WithoutAKeyNothingIsSent) {
  // The arguments below are valid, so the missing key is the only reason left to refuse.
  Gateway gateway(false);
  EXPECT_EQ(gateway.call(json{{"apiName", "/user/notebooks"}, {"params", json::object()}}).text,
            "请先配置微信读书 API Key");
  EXPECT_EQ(gateway.server->connection_count(), 0u);
}

TEST(WereadCall, EveryStoreErrorOfTheKeyReadIsNamedAndNothingIsSent) {
  using credentials::StoreError;
  using credentials::StoreErrorKind;
  // The two strings of an error fill in its message: "account" and "255" give the attribute and
  // the limit. NoEntry reads like a key that was never set, while the other kinds share one
  // prefix.
  const std::pair<StoreError, std::string> cases[] = {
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
  for (const auto& [kind_error, message] : cases) {
    Gateway gateway;
    const StoreError& error = kind_error;  // clang 14 cannot capture a structured binding
    // Replaced after the constructor has saved a key, so the failure comes from the read itself.
    // The captured error lives in the table above and outlasts the gateway.
    gateway.h.context.credentials.read = [&error](const credentials::Entry&) {
      return credentials::SecretRead{{}, error};
    };
    const commands::Answer answer =
        gateway.call(json{{"apiName", "/user/notebooks"}, {"params", json::object()}});
    EXPECT_EQ(answer.text, message);
    EXPECT_FALSE(answer.ok) << message;
    EXPECT_EQ(gateway.server->connection_count(), 0u) << message;
  }
}

TEST(WereadCall, PostsSortedParamsWithTheProtocolFieldsAndTheStoredKey) {
  Gateway gateway;
  const commands::Answer answer = gateway.call(
      json{{"apiName", "/book/bookmarklist"},
           {"params", {{"bookId", "123"}, {"Count", 5}, {"z", {{"y", 1}, {"b", 2}}}}}});
  ASSERT_TRUE(answer.ok) << answer.text;
  // The reply is parsed and written again with sorted keys at each level: "data" moves before
  // "errcode", and "a" before "b".
  EXPECT_EQ(answer.text, R"({"data":{"a":2,"b":1},"errcode":0})");
  // at() throws when nothing arrived, which fails the test instead of reading past the end.
  const ReceivedRequest request = gateway.server->requests().at(0);
  EXPECT_EQ(request.request_line(), "POST /api/agent/gateway HTTP/1.1");
  // The params are merged into the top level beside the two protocol fields. Keys sort by byte
  // value, so the capital "Count" comes before "api_name", and the nested object is sorted too.
  EXPECT_EQ(
      request.body,
      R"({"Count":5,"api_name":"/book/bookmarklist","bookId":"123","skill_version":"1.0.4","z":{"b":2,"y":1}})");
  EXPECT_EQ(request.header("authorization"), "Bearer wrk-key");  // saved trimmed, sent as stored
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_FALSE(request.has_header("user-agent"));

  // With empty params only the protocol fields remain in the body.
  gateway.call(json{{"apiName", "/user/notebooks"}, {"params", json::object()}});
  EXPECT_EQ(gateway.server->requests().at(1).body,
            R"({"api_name":"/user/notebooks","skill_version":"1.0.4"})");
}

// Covers how a reply becomes an answer: an integer errcode other than zero is a failure, and the
// presence of upgrade_info is one whatever the errcode.
TEST(WereadCall, ReplyChecks) {
  struct Case {
    int status;
    std::string body;
    std::string message;  // empty: answered with the body
  };
  // An errmsg that is not a string gives way to a general message with the code, as for 7. The
  // fraction, the string and 18446744073709551615, which is above the signed 64-bit range, do not
  // count as error codes and the body is answered. An upgrade_info without a message falls back to
  // fixed wording.
  const Case cases[] = {
      {200, R"({"errcode":-2012,"errmsg":"登录超时"})", "登录超时（-2012）"},
      {200, R"({"errcode":7,"errmsg":1})", "微信读书接口调用失败（7）"},
      {200, R"({"errcode":0,"x":1})", ""},
      {200, R"({"errcode":1.5})", ""},
      {200, R"({"errcode":"3"})", ""},
      {200, R"({"errcode":18446744073709551615})", ""},
      {200, R"({"upgrade_info":null,"errcode":0})", "微信读书接口协议需要升级"},
      {200, R"({"upgrade_info":{"message":"请升级到 1.0.5"}})", "请升级到 1.0.5"},
      {200, R"([1,2])", ""},
      {200, "not json", "无法解析微信读书响应: "},
      {401, R"({"errmsg":"bad key"})", R"(微信读书 HTTP 401 Unauthorized: {"errmsg":"bad key"})"},
  };
  for (const Case& c : cases) {
    // A new gateway for each case keeps status and body from carrying over.
    Gateway gateway;
    gateway.status = c.status;
    gateway.reply_body = c.body;
    const commands::Answer answer =
        gateway.call(json{{"apiName", "/review/list/mine"}, {"params", json::object()}});
    if (c.message.empty()) {
      EXPECT_TRUE(answer.ok) << c.body << ": " << answer.text;
      // Compared as parsed values, because the answer is written anew and its key order may differ
      // from the body.
      EXPECT_EQ(json::parse(answer.text), json::parse(c.body));
    } else {
      EXPECT_FALSE(answer.ok) << c.body;
      // Only the start is compared, since the parser's own explanation follows the prefix for "not
      // json".
      EXPECT_TRUE(answer.text.starts_with(c.message)) << c.body << ": " << answer.text;
    }
  }
}

TEST(WereadCall, TransportFailuresUseTheSharedWording) {
  Gateway gateway;
  // Nothing is expected to listen on port 1, so the connection fails before TLS or HTTP begins.
  gateway.h.context.outbound.weread_gateway = "https://127.0.0.1:1";
  const commands::Answer answer =
      gateway.call(json{{"apiName", "/user/notebooks"}, {"params", json::object()}});
  EXPECT_TRUE(answer.text.starts_with("连接失败: error sending request -> ")) << answer.text;
}

TEST(WereadCall, TheEndpointIsTheBuildsHttpsOrigin) {
  // Default settings carry no override, so this is the address that the build uses.
  const std::string endpoint = weread_gateway_endpoint(OutboundSettings{});
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/api/agent/gateway")) << endpoint;
  UrlParseResult parsed = parse_url(endpoint);
  ASSERT_TRUE(parsed.url);
  // Parsing and writing it back must change nothing, which shows that the address is already in
  // normal form.
  EXPECT_EQ(parsed.url->serialize(), endpoint);
}

json order_args(const std::string& base, const std::string& provider = "alipay",
                const std::string& amount = "6.66") {
  return json{{"baseUrl", base}, {"provider", provider}, {"amount", amount}};
}

// The base address is itself unacceptable, plain http to a host that is not loopback. Getting the
// provider or order id message instead proves which check comes first.
TEST(Payment, ProviderAndOrderIdAreCheckedBeforeTheAddress) {
  Harness h;
  // Providers match exactly, so case, a trailing blank and the empty string all count as
  // unsupported.
  for (const char* provider : {"Alipay", "alipay ", "paypal", ""}) {
    EXPECT_EQ(h.call("payment_create_order", order_args("http://10.0.0.1/", provider)).text,
              "不支持的支付方式");
  }
  // Covers both sides of the format: empty, one character too long, and characters outside the
  // allowed set, including a slash that would change the request path.
  for (const std::string& id : {std::string(), std::string(129, 'a'), std::string("a/b"),
                                std::string("a.b"), std::string("订单")}) {
    EXPECT_EQ(
        h.call("payment_get_order", json{{"baseUrl", "http://10.0.0.1/"}, {"orderId", id}}).text,
        "支付订单号格式无效")
        << id;
  }
  // 128 characters is the longest id accepted, so this call gets past the format check and fails
  // on the address.
  EXPECT_EQ(h.call("payment_get_order",
                   json{{"baseUrl", "http://10.0.0.1/"}, {"orderId", std::string(128, 'a')}})
                .text,
            kUrlNeedsHttps);
}

TEST(Payment, CreateAndReadOrders) {
  ScriptedServer server([](const ReceivedRequest& request) {
    // Creating an order is the POST and reading one is the GET, so one handler can serve both.
    if (request.request_line().starts_with("POST")) {
      return Script::reply(200, R"({"qrCode":"weixin://x","orderId":"o_1","amount":"6.66"})",
                           {"Content-Type: application/json"});
    }
    return Script::reply(200, R"(["pending"])", {"Content-Type: application/json"});
  });
  Harness h;
  // The base with and without a trailing slash must lead to the same request path. Plain http is
  // accepted here because the host is loopback.
  for (const std::string& base : {server.url("/tip"), server.url("/tip/")}) {
    // An empty amount is passed on as it stands, as the recorded body confirms below.
    const commands::Answer created = h.call("payment_create_order", order_args(base, "wechat", ""));
    ASSERT_TRUE(created.ok) << created.text;
    EXPECT_EQ(created.text, R"({"amount":"6.66","orderId":"o_1","qrCode":"weixin://x"})");
    const commands::Answer read =
        h.call("payment_get_order", json{{"baseUrl", base}, {"orderId", "o_1-Z"}});
    // The reply is an array, which shows that an answer need not be an object.
    EXPECT_EQ(read.text, R"(["pending"])");
  }
  const auto requests = server.requests();
  // Two bases with two calls each make four requests in the order POST, GET, POST, GET. The
  // assertion stops the test before the indexing below if some are missing.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].request_line(), "POST /tip/api/payments/orders HTTP/1.1");
  EXPECT_EQ(requests[0].body, R"({"amount":"","provider":"wechat"})");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_FALSE(requests[0].has_header("authorization"));
  EXPECT_EQ(requests[1].request_line(), "GET /tip/api/payments/orders/o_1-Z HTTP/1.1");
  EXPECT_EQ(requests[2].request_line(), requests[0].request_line());
  EXPECT_EQ(requests[3].request_line(), requests[1].request_line());
}

TEST(Payment, RefusedRepliesCarryTheErrorFieldOrAnExcerpt) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  // Longer than the 300 used for the excerpt below, so it shows that a string in the error field
  // is quoted whole.
  const std::string long_error(400, 'e');
  // The loop stops at 504 bytes: 6 for the tag and 83 rounds of 6, each adding two three-byte
  // characters. A cut has to respect such characters.
  std::string html = "<html>";
  while (html.size() < 500) html += "页面";
  // An error field that is not a string, such as 5, is ignored and the body is quoted instead. A
  // 200 reply that is not JSON gets the parsing message.
  const Case cases[] = {
      {400, R"({"error":")" + long_error + R"("})", "支付服务 HTTP 400 Bad Request: " + long_error},
      {502, html, "支付服务 HTTP 502 Bad Gateway: " + std::string(first_chars(html, 300))},
      {404, R"({"error":5})", R"(支付服务 HTTP 404 Not Found: {"error":5})"},
      {200, "<html>", "无法解析支付服务响应: "},
  };
  for (const Case& c : cases) {
    // The server sends "Status" as the reason phrase for each code, so the phrases expected above
    // come from the client's side.
    ScriptedServer server([&](const ReceivedRequest&) { return Script::reply(c.status, c.body); });
    Harness h;
    const commands::Answer answer = h.call("payment_create_order", order_args(server.url()));
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.text.starts_with(c.message)) << answer.text;
    if (c.status != 200) {
      // For refused replies the whole text must match, so nothing may follow the error or excerpt.
      // The parsing failure has a detail after its prefix.
      EXPECT_EQ(answer.text, c.message);
    }
  }
}

TEST(Payment, ATimedOutRequestReadsAsATimeOut) {
  // The request is read and recorded but never answered, so only the client's own time limit can
  // end the call.
  ScriptedServer server([](const ReceivedRequest&) { return Script().silence(); });
  Harness h;
  h.context.outbound.time_scale = 0.01;  // 30 s -> 300 ms
  const commands::Answer answer =
      h.call("payment_get_order", json{{"baseUrl", server.url()}, {"orderId", "o1"}});
  EXPECT_TRUE(answer.text.starts_with("请求超时: error sending request -> ")) << answer.text;
}

// The gateway goes through the system's proxy when there is one; a guarded request never asks
// for one and never uses it.
TEST(WereadCall, TheGatewayGoesThroughTheSystemProxyAndGuardedRequestsDoNot) {
  // Refuses to open the tunnel, so the gateway call must fail if it really goes this way.
  ScriptedServer proxy([](const ReceivedRequest&) { return Script::reply(502, "no upstream"); });
  // The callback is copied into two contexts; the shared pointer makes the copies write to one
  // list.
  auto asked = std::make_shared<std::vector<std::string>>();
  const auto through_proxy = [asked, url = proxy.url("")](const std::string& target) {
    asked->push_back(target);
    return url;
  };

  Gateway gateway;
  gateway.h.context.outbound.proxy_for = through_proxy;
  const commands::Answer answer =
      gateway.call(json{{"apiName", "/user/notebooks"}, {"params", json::object()}});
  EXPECT_FALSE(answer.ok);
  ASSERT_EQ(asked->size(), 1u);
  // The lookup is given the full endpoint, path included, and happens once for the call.
  EXPECT_EQ(asked->front(), weread_gateway_endpoint(gateway.h.context.outbound));
  ASSERT_EQ(proxy.requests().size(), 1u);
  const std::string port = std::to_string(gateway.server->port());
  // For an https target the proxy sees only host and port. The gateway's empty request list below
  // confirms that the call did not go around the proxy.
  EXPECT_EQ(proxy.requests()[0].request_line(), "CONNECT 127.0.0.1:" + port + " HTTP/1.1");
  EXPECT_TRUE(gateway.server->requests().empty());

  // Starts the second half from an empty list, so that an entry could only come from the guarded
  // request.
  asked->clear();
  ScriptedServer page([](const ReceivedRequest&) { return Script::reply(200, "text"); });
  Harness h;
  h.context.outbound.proxy_for = through_proxy;
  // The answer is JSON, so the page text comes back as a quoted string.
  EXPECT_EQ(h.call("fetch_text", json{{"url", page.url("/")}}),
            commands::Answer::value("\"text\""));
  EXPECT_TRUE(asked->empty());
  // The one request is still the CONNECT from the first half; the page was reached directly.
  EXPECT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(page.requests().size(), 1u);
}

}  // namespace
}  // namespace quorvel::outbound
