// The image services: the strict reply reader, image generation with its retries and
// deadline, and style transfer in its JSON and multipart forms, against the scripted server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "command_harness.h"
#include "outbound/base64.h"
#include "outbound/guard.h"
#include "outbound/image_commands.h"
#include "scripted_server.h"

namespace quorvel::outbound {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Harness;
using testing::ReceivedRequest;
using testing::Script;
using testing::ScriptedServer;

TEST(ImageReply, StrictRecordForms) {
  struct Case {
    const char* body;
    std::optional<std::string> b64;
    std::optional<std::string> url;
    bool empty;
    bool error;
  };
  const Case cases[] = {
      {R"({"data":[{"b64_json":"QUJD"}]})", "QUJD", std::nullopt, false, false},
      {R"({"data":[{"b64_json":"","url":"https://x/"}]})", "", "https://x/", false, false},
      {R"({"data":[{"b64_json":null,"url":"https://x/"}]})", std::nullopt, "https://x/", false,
       false},
      {R"({"created":1,"data":[{"revised_prompt":"p","url":"u"},{"b64_json":"later"}]})",
       std::nullopt, "u", false, false},
      {R"({"data":[{}]})", std::nullopt, std::nullopt, false, false},
      {R"({"data":[]})", std::nullopt, std::nullopt, true, false},
      {R"([[["QUJD",null]]])", "QUJD", std::nullopt, false, false},
      {R"({"data":[["QUJD"]]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":[["a","b","c"]]})", std::nullopt, std::nullopt, false, true},
      {R"([[],1])", std::nullopt, std::nullopt, false, true},
      {R"({"data":[{"b64_json":1}]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":[{"b64_json":"a","b64_json":"b"}]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":[],"data":[]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":null})", std::nullopt, std::nullopt, false, true},
      {R"({"images":[]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":[{"url":"u"},5]})", std::nullopt, std::nullopt, false, true},
      {R"({"data":[]} x)", std::nullopt, std::nullopt, false, true},
      {"{\"data\":[]} \r\n\t", std::nullopt, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    ImageReplyParse parsed = parse_image_reply(c.body);
    EXPECT_EQ(!parsed.error.empty(), c.error) << c.body << ": " << parsed.error;
    if (c.error) continue;
    EXPECT_EQ(parsed.empty, c.empty) << c.body;
    if (c.empty) continue;
    ASSERT_TRUE(parsed.first) << c.body;
    EXPECT_EQ(parsed.first->b64_json, c.b64) << c.body;
    EXPECT_EQ(parsed.first->url, c.url) << c.body;
  }
  std::string deep = "{\"data\":[{\"x\":";
  for (int i = 0; i < 200; ++i) deep += "[";
  EXPECT_FALSE(parse_image_reply(deep).error.empty());
}

TEST(Base64, StrictDecodeAndPaddedEncode) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  EXPECT_EQ(base64_encode(std::string("\xFF\xFE\x00", 3)), "//4A");
  EXPECT_EQ(base64_decode("Zm9vYg==").bytes, "foob");
  EXPECT_EQ(base64_decode("").bytes, "");
  for (const char* bad :
       {"Zm9vYg", "Zm9v Yg==", "Zm9v\nYg==", "Zm9vYh==", "Zm-v", "Zm_v", "Zg=a", "Z===", "=Zm9"}) {
    EXPECT_FALSE(base64_decode(bad).bytes) << bad;
  }
}

json generate_args(const std::string& base, const std::string& model = "gpt-image-1",
                   const std::string& key = "sk-img") {
  return json{{"baseUrl", base}, {"apiKey", key}, {"model", model}, {"prompt", "一只猫"}};
}

ScriptedServer reply_server(int status, std::string body,
                            std::vector<std::string> headers = {"Content-Type: application/json"}) {
  return ScriptedServer(
      [=](const ReceivedRequest&) { return Script::reply(status, body, headers); });
}

// A reply of the wrong shape is refused with the place of what is wrong, as a syntax error is.
TEST(ImageReply, ShapeErrorsNameTheirLineAndColumn) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"images":[]})", "missing field `data` at line 1, column 1"},
      {"{\n  \"data\": [\n    {\"b64_json\": \"a\", \"b64_json\": \"b\"}\n  ]\n}",
       "duplicate field `b64_json` at line 3, column 35"},
      {R"({"data":null})", "invalid type: null, expected a sequence at line 1, column 9"},
      {"{\"data\":\r\n [{\"url\": 7}]}",
       "invalid type: integer, expected a string at line 2, column 11"},
      {R"({"data":[{"url":"u"}, "x"]})",
       "invalid type: string, expected struct ImageEditData at line 1, column 23"},
      {R"([[["QUJD"]]])",
       "invalid length 1, expected struct ImageEditData with 2 elements at line 1, column 3"},
      {R"({"data":[]} x)",
       "parse error at line 1, column 13: unexpected content after the JSON value"},
      {"{\"data\":\n" + std::string(200, '[') + std::string(200, ']') + "}",
       "parse error at line 2, column 128: JSON nesting deeper than 128 levels"},
  };
  for (const auto& [body, message] : cases)
    EXPECT_EQ(parse_image_reply(body).error, message) << body;

  ScriptedServer server = reply_server(200, "\xEF\xBB\xBF{\n\"created\": 1}");
  Harness h;
  EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text,
            "无法解析图像生成模型响应: missing field `data` at line 1, column 1");
}

TEST(ImageGenerate, BodyByModelFamilyAndTheBearerRule) {
  struct Case {
    std::string model;
    std::string key;
    std::string body;  // with MODEL standing for the model
    std::optional<std::string> authorization;
  };
  const std::string standard =
      R"({"model":"MODEL","prompt":"一只猫","response_format":"b64_json","size":"1024x1024"})";
  const std::string agnes =
      R"({"model":"MODEL","prompt":"一只猫","ratio":"3:4","return_base64":true,"size":"1K"})";
  const Case cases[] = {
      {"gpt-image-1", "sk", standard, "Bearer sk"},
      {"Agnes-IMAGE-pro", " sk ", agnes, "Bearer  sk"},
      {"agnes-image-", "", agnes, std::nullopt},
      {" agnes-image-x", "\t\xE3\x80\x80", standard, std::nullopt},
      {"agnes-image", "sk", standard, "Bearer sk"},
  };
  for (const Case& c : cases) {
    ScriptedServer server = reply_server(200, R"({"data":[{"b64_json":"QUJD"}]})");
    Harness h;
    const commands::Answer answer =
        h.call("image_generate", generate_args(server.url("/v1/"), c.model, c.key));
    ASSERT_TRUE(answer.ok) << c.model << ": " << answer.text;
    EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,QUJD");
    const ReceivedRequest request = server.requests().at(0);
    EXPECT_EQ(request.request_line(), "POST /v1/images/generations HTTP/1.1");
    std::string body = c.body;
    body.replace(body.find("MODEL"), 5, c.model);
    EXPECT_EQ(request.body, body) << c.model;
    EXPECT_EQ(request.header("authorization"), c.authorization) << c.model;
    if (c.key == " sk ") {
      EXPECT_NE(request.head.find("\r\nAuthorization: Bearer  sk \r\n"), std::string::npos);
    }
  }
}

TEST(ImageGenerate, RetriesBusyRepliesThenReadsTheThird) {
  struct Case {
    std::vector<int> statuses;
    std::size_t requests;
    std::string message;  // empty: the image
  };
  std::string long_body;
  for (int i = 0; i < 600; ++i) long_body += "忙";
  const Case cases[] = {
      {{503, 503, 200}, 3, ""},
      {{429, 429, 429}, 3, "图像生成模型 HTTP 429 Too Many Requests: "},
      {{500}, 1, "图像生成模型 HTTP 500 Internal Server Error: "},
      {{302}, 1, "图像生成模型 HTTP 302 Found: "},
  };
  for (const Case& c : cases) {
    std::atomic<std::size_t> seen{0};
    ScriptedServer server([&](const ReceivedRequest&) {
      const int status = c.statuses.at(std::min(seen++, c.statuses.size() - 1));
      return status == 200 ? Script::reply(200, R"({"data":[{"b64_json":"QUJD"}]})")
                           : Script::reply(status, long_body);
    });
    Harness h;
    h.context.outbound.time_scale = 0.01;  // waits of 20 and 40 ms
    const commands::Answer answer = h.call("image_generate", generate_args(server.url()));
    EXPECT_EQ(server.requests().size(), c.requests);
    if (c.message.empty()) {
      EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,QUJD");
    } else {
      std::string excerpt;
      for (int i = 0; i < 500; ++i) excerpt += "忙";
      EXPECT_EQ(answer.text, c.message + excerpt);
    }
  }
}

TEST(ImageGenerate, RetryWaitsGoThroughTheHostsPauseOffTheRunningTasks) {
  std::atomic<int> seen{0};
  ScriptedServer server([&](const ReceivedRequest&) {
    return ++seen < 3 ? Script::reply(503, "busy")
                      : Script::reply(200, R"({"data":[{"b64_json":"QUJD"}]})");
  });
  Harness h;
  std::vector<std::chrono::milliseconds> pauses;
  h.context.pause_task = [&pauses](std::chrono::milliseconds wait) { pauses.push_back(wait); };
  const commands::Answer answer = h.call("image_generate", generate_args(server.url()));
  EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,QUJD");
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2000ms, 4000ms}));
}

// A clock of the test's own for the commands' deadlines, moved only by the test.
struct TestClock {
  std::shared_ptr<std::atomic<std::int64_t>> elapsed_ms =
      std::make_shared<std::atomic<std::int64_t>>(0);
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();

  std::function<std::chrono::steady_clock::time_point()> source() const {
    return [elapsed = elapsed_ms, origin = origin] {
      return origin + std::chrono::milliseconds(elapsed->load());
    };
  }
  void advance(std::chrono::milliseconds by) const { *elapsed_ms += by.count(); }
};

// A busy reply that is retried is left at its head: its body, which may never come, costs no
// time-out, and the next attempt follows the wait at once.
TEST(ImageGenerate, BusyRepliesAreRetriedWithTheirBodiesUnread) {
  const std::vector<std::vector<Script>> cases = {
      {Script::head(503).silence(), Script::head(429).silence()},
      {Script().send("HTTP/1.1 429 Too Many Requests\r\nContent-Length: 100000\r\n\r\n{\"da"),
       Script::head(503).send("partial").silence()},
  };
  for (const std::vector<Script>& busy : cases) {
    std::atomic<std::size_t> seen{0};
    ScriptedServer server([&](const ReceivedRequest&) {
      const std::size_t n = seen++;
      return n < busy.size() ? busy[n] : Script::reply(503, "busy");
    });
    Harness h;
    h.context.outbound.time_scale = 0.1;  // a body read to its end would take the attempt's 11 s
    std::vector<std::chrono::milliseconds> pauses;
    h.context.pause_task = [&pauses](std::chrono::milliseconds wait) { pauses.push_back(wait); };
    EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text,
              "图像生成模型 HTTP 503 Service Unavailable: busy");
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{200ms, 400ms}));
  }
}

// The waits and the replies move the command's clock: a wait that would pass the deadline waits
// only for what is left, and the command ends with the deadline's message.
TEST(ImageGenerate, AWaitPastTheDeadlineEndsAtIt) {
  TestClock clock;
  std::atomic<int> seen{0};
  ScriptedServer server([&](const ReceivedRequest&) {
    clock.advance(++seen == 1 ? 110s : 5s);
    return Script::reply(503, "busy");
  });
  Harness h;
  h.context.outbound.clock = clock.source();
  std::vector<std::chrono::milliseconds> pauses;
  h.context.pause_task = [&](std::chrono::milliseconds wait) {
    pauses.push_back(wait);
    clock.advance(wait);
  };
  EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text, kGenerationDeadline);
  EXPECT_EQ(server.requests().size(), 2u);
  // 110 s, the 2 s wait, 5 s: 3 s of the 120 are left for the 4 s wait.
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2000ms, 3000ms}));
}

// A head line beyond libcurl's bound (a header or the status line) is reported as what it is,
// not as running out of memory.
TEST(ImageGenerate, AnOverlongResponseHeadIsNamed) {
  const std::string line(200 * 1024, 'a');
  for (const std::string& head :
       {"HTTP/1.1 200 OK\r\nX-Long: " + line + "\r\nContent-Length: 2\r\n\r\n{}",
        "HTTP/1.1 200 " + line + "\r\nContent-Length: 2\r\n\r\n{}"}) {
    ScriptedServer server([&](const ReceivedRequest&) { return Script().send(head); });
    Harness h;
    EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text,
              "请求失败: error sending request -> response headers too large");
  }
}

TEST(ImageGenerate, RealWaitsOfTwoAndFourSeconds) {
  std::atomic<int> seen{0};
  ScriptedServer server([&](const ReceivedRequest&) {
    return ++seen < 3 ? Script::reply(503, "busy")
                      : Script::reply(200, R"({"data":[{"b64_json":"QUJD"}]})");
  });
  Harness h;
  const auto start = std::chrono::steady_clock::now();
  const commands::Answer answer = h.call("image_generate", generate_args(server.url()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 6s);
  EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,QUJD");
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(ImageGenerate, TheDeadlineCutsASlowSecondAttempt) {
  // Deadline 6 s, attempts 5.5 s, first wait 0.1 s: the first attempt is answered at 2.5 s, well
  // inside its own time-out; the second would run past the deadline, which cuts it.
  std::atomic<int> seen{0};
  ScriptedServer server([&](const ReceivedRequest&) {
    return Script()
        .delay(++seen == 1 ? 2500ms : 8000ms)
        .send("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
  });
  Harness h;
  h.context.outbound.time_scale = 0.05;
  EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text, kGenerationDeadline);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(ImageGenerate, SendingFailuresAreNotRetried) {
  std::uint16_t closed = 0;
  {
    ScriptedServer gone = reply_server(200, "");
    closed = gone.port();
  }
  Harness h;
  const commands::Answer answer =
      h.call("image_generate", generate_args("http://127.0.0.1:" + std::to_string(closed)));
  EXPECT_TRUE(answer.text.starts_with("连接失败: ")) << answer.text;
  EXPECT_EQ(h.call("image_generate", generate_args("http://example.com/")).text, kUrlNeedsHttps);
}

TEST(ImageReplyDownload, FetchesAReturnedAddressWithoutTheKey) {
  struct Case {
    std::vector<std::string> headers;
    int status;
    std::string type;
  };
  const Case cases[] = {
      {{"Content-Type: image/jpeg"}, 200, "image/jpeg"},
      {{"Content-Type: text/html; charset=utf-8", "Content-Type: image/png"},
       404,
       "text/html; charset=utf-8"},
      {{}, 200, "image/png"},
      {{"Content-Type: image/\xC3\xA9"}, 200, "image/png"},
      {{"Content-Type:"}, 200, ""},
  };
  for (const Case& c : cases) {
    std::string image_url;
    ScriptedServer server([&](const ReceivedRequest& request) {
      if (request.request_line().find("/img.bin") != std::string::npos) {
        return Script::reply(c.status, std::string("\x89PNG\x00\x01", 6), c.headers);
      }
      return Script::reply(200, R"({"data":[{"b64_json":null,"url":")" + image_url + R"("}]})");
    });
    image_url = server.url("/img.bin");
    Harness h;
    const commands::Answer answer = h.call("image_generate", generate_args(server.url()));
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(json::parse(answer.text),
              "data:" + c.type + ";base64," + base64_encode(std::string("\x89PNG\x00\x01", 6)));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].has_header("authorization"));
    EXPECT_EQ(requests[1].request_line(), "GET /img.bin HTTP/1.1");
    EXPECT_FALSE(requests[1].has_header("authorization"));
  }
}

TEST(ImageReplyDownload, ReturnedAddressesPassTheGuard) {
  const std::pair<std::string, std::string> cases[] = {
      {"data:image/png;base64,QUJD", std::string(kUrlNoHost)},
      {"/images/1.png", std::string(kUrlInvalid)},
      {"http://images.example.com/1.png", std::string(kUrlNeedsHttps)},
      {"https://[fd00::1]/1.png", std::string(kIpRefused)},
      {"https://cdn.quorvel.test/1.png", std::string(kLookupRefused)},
  };
  for (const auto& [url, message] : cases) {
    ScriptedServer server = reply_server(200, R"({"data":[{"url":")" + url + R"("}]})");
    Harness h;
    h.context.outbound.resolver = [port = server.port()](const std::string& host, std::uint16_t p) {
      ResolveResult r;
      r.addresses = {
          SocketAddress{*parse_ip_literal(host == "127.0.0.1" ? "127.0.0.1" : "10.0.0.7"), p}};
      (void)port;
      return r;
    };
    EXPECT_EQ(h.call("image_generate", generate_args(server.url())).text, message) << url;
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(ImageReplyDownload, AnEndlessImageIsCut) {
  std::string image_url;
  ScriptedServer server([&](const ReceivedRequest& request) {
    if (request.request_line().find("/big") != std::string::npos) {
      Script script = Script::head(200, {"Content-Type: image/png"});
      const std::string mebibyte(1 << 20, 'x');
      for (int i = 0; i < 40; ++i) script.send(mebibyte);
      return script;
    }
    return Script::reply(200, R"({"data":[{"url":")" + image_url + R"("}]})");
  });
  image_url = server.url("/big");
  Harness h;
  EXPECT_EQ(h.call("image_style_transfer", json{{"baseUrl", server.url()},
                                                {"apiKey", ""},
                                                {"model", "agnes-image-1"},
                                                {"imageDataUrl", "x"},
                                                {"prompt", "p"}})
                .text,
            kDownloadTooLarge);
}

TEST(ImageReply, ReplyMessagesCarryTheLabel) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"data":[]})", "图像生成模型未返回图片"},
      {R"({"data":[{"revised_prompt":"x"},{"b64_json":"QUJD"}]})", "图像生成模型响应不含图片数据"},
      {R"({"data":[],"data":[]})", "无法解析图像生成模型响应: "},
      {"\xEF\xBB\xBF{\"data\":[{\"b64_json\":\"QUJD\"}]}", ""},
  };
  for (const auto& [body, message] : cases) {
    ScriptedServer server = reply_server(200, body);
    Harness h;
    const commands::Answer answer = h.call("image_generate", generate_args(server.url()));
    if (message.empty()) {
      EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,QUJD");
    } else {
      EXPECT_TRUE(answer.text.starts_with(message)) << answer.text;
    }
  }
}

json style_args(const std::string& base, const std::string& model, const std::string& data_url,
                const std::string& key = "sk") {
  return json{{"baseUrl", base},
              {"apiKey", key},
              {"model", model},
              {"imageDataUrl", data_url},
              {"prompt", "水彩"}};
}

TEST(StyleTransfer, AgnesModelsSendTheDataUrlInAJsonBody) {
  ScriptedServer server = reply_server(200, R"({"data":[{"b64_json":"T1VU"}]})");
  Harness h;
  const commands::Answer answer =
      h.call("image_style_transfer", style_args(server.url("/api"), "AGNES-image-2", "no comma"));
  EXPECT_EQ(json::parse(answer.text), "data:image/png;base64,T1VU");
  const ReceivedRequest request = server.requests().at(0);
  EXPECT_EQ(request.request_line(), "POST /api/images/generations HTTP/1.1");
  EXPECT_EQ(
      request.body,
      R"({"extra_body":{"image":["no comma"],"response_format":"b64_json"},"model":"AGNES-image-2","prompt":"水彩","size":"1K"})");
  EXPECT_EQ(request.header("content-type"), "application/json");
}

TEST(StyleTransfer, OtherModelsUploadTheDecodedImageAsMultipart) {
  struct Case {
    std::string header;
    std::string type;
    std::string file;
  };
  const Case cases[] = {
      {"data:image/png;base64", "image/png", "source.png"},
      {"data:image/jpeg", "image/jpeg", "source.jpg"},
      {"data:image/gif;base64", "image/gif", "source.webp"},
      {"DATA:image/png;base64", "image/webp", "source.webp"},
      {"", "image/webp", "source.webp"},
  };
  const std::string bytes("\x89PNG\r\n\x1A\n\x00\xFF", 10);
  for (const Case& c : cases) {
    ScriptedServer server = reply_server(200, R"({"data":[{"b64_json":"T1VU"}]})");
    Harness h;
    const commands::Answer answer =
        h.call("image_style_transfer",
               style_args(server.url(), "gpt-image-1", c.header + "," + base64_encode(bytes), " "));
    ASSERT_TRUE(answer.ok) << answer.text;
    const ReceivedRequest request = server.requests().at(0);
    EXPECT_EQ(request.request_line(), "POST /images/edits HTTP/1.1");
    EXPECT_TRUE(request.header("content-type")->starts_with("multipart/form-data; boundary="));
    EXPECT_FALSE(request.has_header("authorization"));
    EXPECT_FALSE(request.has_header("expect"));
    const std::string& body = request.body;
    const std::size_t model = body.find("name=\"model\"\r\n\r\ngpt-image-1\r\n");
    const std::size_t prompt = body.find("name=\"prompt\"\r\n\r\n水彩\r\n");
    const std::size_t format = body.find("name=\"response_format\"\r\n\r\nb64_json\r\n");
    const std::size_t image =
        body.find("name=\"image\"; filename=\"" + c.file + "\"\r\nContent-Type: " + c.type +
                  "\r\n\r\n" + bytes + "\r\n");
    ASSERT_NE(model, std::string::npos) << body;
    ASSERT_NE(image, std::string::npos) << c.header << "\n" << body;
    EXPECT_LT(model, prompt);
    EXPECT_LT(prompt, format);
    EXPECT_LT(format, image);
  }
}

TEST(StyleTransfer, DataUrlRefusalsSendNothing) {
  ScriptedServer server = reply_server(200, R"({"data":[{"b64_json":"T1VU"}]})");
  Harness h;
  const std::pair<std::string, std::string> cases[] = {
      {"data:image/png;base64", "图片 Data URL 格式无效"},
      {"data:image/png;base64,QUJ D", "图片解码失败: "},
      {"data:image/png;base64,QUJ\nD", "图片解码失败: "},
      {"data:image/png;base64,QUI", "图片解码失败: "},
      {"data:;base64,QUJD", "invalid media type for the image part"},
      {"data:image/png\r\nX-Evil: 1;base64,QUJD", "invalid media type for the image part"},
  };
  for (const auto& [data_url, message] : cases) {
    const commands::Answer answer =
        h.call("image_style_transfer", style_args(server.url(), "gpt-image-1", data_url));
    EXPECT_TRUE(answer.text.starts_with(message)) << data_url << ": " << answer.text;
  }
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(StyleTransfer, ABusyReplyIsNotRetried) {
  for (const auto& [model, label] :
       {std::pair{"agnes-image-1", "Agnes 图像模型"}, std::pair{"dall-e-2", "图像模型"}}) {
    ScriptedServer server = reply_server(503, "busy");
    Harness h;
    EXPECT_EQ(h.call("image_style_transfer",
                     style_args(server.url(), model, "data:image/png;base64,QUJD"))
                  .text,
              std::string(label) + " HTTP 503 Service Unavailable: busy");
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// One 300 s limit (scaled here) bounds the request and the download of a returned address.
TEST(StyleTransfer, TheTotalTimeOutBoundsTheRequestAndTheDownload) {
  std::string image_url;
  ScriptedServer server([&](const ReceivedRequest& request) {
    const std::string line = request.request_line();
    if (line.find("/silent/") != std::string::npos) return Script().silence();
    if (line.find("/stall.png") != std::string::npos) return Script::head(200).silence();
    return Script::reply(200, R"({"data":[{"url":")" + image_url + R"("}]})");
  });
  image_url = server.url("/stall.png");
  Harness h;
  h.context.outbound.time_scale = 0.001;  // 300 s -> 300 ms
  for (const char* base : {"/silent/", "/"}) {
    const auto start = std::chrono::steady_clock::now();
    const commands::Answer answer =
        h.call("image_style_transfer",
               style_args(server.url(base), "dall-e-2", "data:image/png;base64,QUJD"));
    EXPECT_NE(answer.text.find("Timeout was reached"), std::string::npos)
        << base << ": " << answer.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
}

// The look-up of a returned address's host is part of the limit: one that outlasts it ends the
// command with the time-out, and no download starts.
TEST(StyleTransfer, AHostLookUpPastTheTotalTimeOutEndsIt) {
  std::string image_url;
  std::atomic<bool> downloaded{false};
  ScriptedServer server([&](const ReceivedRequest& request) {
    if (request.request_line().find("/img.png") != std::string::npos) downloaded = true;
    return Script::reply(200, R"({"data":[{"url":")" + image_url + R"("}]})");
  });
  image_url = "https://slow.test:" + std::to_string(server.port()) + "/img.png";
  Harness h;
  TestClock clock;
  h.context.outbound.clock = clock.source();
  h.context.outbound.resolver = [clock](const std::string& host, std::uint16_t port) {
    // The slow look-up itself, longer than the whole limit, on the command's clock.
    if (host == "slow.test") clock.advance(301s);
    ResolveResult r;
    r.addresses = {SocketAddress{*parse_ip_literal("127.0.0.1"), port}};
    return r;
  };
  const commands::Answer answer =
      h.call("image_style_transfer",
             style_args(server.url("/"), "dall-e-2", "data:image/png;base64,QUJD"));
  EXPECT_EQ(answer, commands::Answer::error("Timeout was reached"));
  EXPECT_FALSE(downloaded);
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace quorvel::outbound
