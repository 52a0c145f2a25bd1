// Every network command's connect and total time-outs, and the image deadline: a table of when
// the cut lands against a silent server and against a listener that never completes a connect.
// Time runs scaled; a cut must land no earlier than its time-out, and its text must name which
// cut it was (the connect, the transfer or the deadline), so that a busy machine, which only
// makes a cut later, cannot fail the table.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command_harness.h"
#include "commands/key_commands.h"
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

constexpr double kScale = 0.02;  // 15 s -> 300 ms, 120 s -> 2.4 s, 300 s -> 6 s

// A loopback listener whose accept queue is full and never drained: the kernel drops every
// further handshake, so a client's connect hangs until its own time-out.
class StalledListener {
 public:
  StalledListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
    // Fill the queue; the fillers beyond its room stay half-open, which is as good.
    for (int i = 0; i < 4; ++i) {
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), size);
      fillers_.push_back(filler);
    }
  }
  ~StalledListener() {
    for (int filler : fillers_) ::close(filler);
    if (listener_ >= 0) ::close(listener_);
  }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// ImageAtStalled: the reply names an image at an address that never accepts the connection.
enum class Peer { Silent, Stalled, BusyThenSilent, ImageAtStalled };

// libcurl's own words for the two cuts it makes; a connect is cut in one of two forms, by
// where the wait stood.
constexpr std::string_view kConnectCut = "Failed to connect";
constexpr std::string_view kConnectCutOtherForm = "Connection timeout after";
constexpr std::string_view kTransferCut = "Operation timed out after";
constexpr std::string_view kTimedOut = "请求超时";

bool names_cut(std::string_view text, std::string_view cut) {
  if (text.find(cut) != std::string_view::npos) return true;
  return cut == kConnectCut && text.find(kConnectCutOtherForm) != std::string_view::npos;
}

struct Case {
  const char* what;
  Peer peer;
  std::chrono::seconds timeout;  // unscaled: when the cut must land
  std::function<json(const std::string& base)> args;
  std::string_view answer_part;   // names the cut, in the answer or in the stream's error event
  std::string_view wording = {};  // the command's own word for a time-out, where it has one
};

json model(const std::string& base) {
  return json{{"url", base + "v1/chat"}, {"apiKey", "k"}, {"body", R"({"model":"m"})"}};
}
json image(const std::string& base) {
  return json{{"baseUrl", base}, {"apiKey", "k"}, {"model", "gpt-image-1"}, {"prompt", "猫"}};
}
json order(const std::string& base) {
  return json{{"baseUrl", base}, {"provider", "alipay"}, {"amount", "6.66"}};
}
json notebooks(const std::string&) {
  return json{{"apiName", "/user/notebooks"}, {"params", json::object()}};
}

const Case kCases[] = {
    {"llm_call", Peer::Silent, 120s, model, kTransferCut},
    {"llm_stream", Peer::Silent, 300s,
     [](const std::string& base) {
       json args = model(base);
       args["eventId"] = "t1";
       return args;
     },
     kTransferCut},
    {"fetch_text", Peer::Silent, 30s,
     [](const std::string& base) {
       return json{{"url", base}};
     },
     kTransferCut},
    {"weread_call", Peer::Silent, 45s, notebooks, kTransferCut, kTimedOut},
    {"weread_call", Peer::Stalled, 15s, notebooks, kConnectCut, kTimedOut},
    {"payment_get_order", Peer::Silent, 30s,
     [](const std::string& base) {
       return json{{"baseUrl", base}, {"orderId", "o1"}};
     },
     kTransferCut, kTimedOut},
    {"payment_create_order", Peer::Silent, 30s, order, kTransferCut, kTimedOut},
    {"payment_create_order", Peer::Stalled, 15s, order, kConnectCut, kTimedOut},
    {"image_generate", Peer::Silent, 110s, image, kTransferCut, kTimedOut},
    {"image_generate", Peer::Stalled, 15s, image, kConnectCut, kTimedOut},
    // A 503 after 60 s, a 2 s wait, then a second attempt that the deadline cuts; the 503 and the
    // deadline each come some 50 s before the attempt's own 110 s time-out would.
    {"image_generate", Peer::BusyThenSilent, 120s, image, kGenerationDeadline},
    {"image_generate", Peer::ImageAtStalled, 15s, image, kConnectCut},
    {"image_style_transfer", Peer::ImageAtStalled, 15s,
     [](const std::string& base) {
       return json{{"baseUrl", base},
                   {"apiKey", "k"},
                   {"model", "agnes-image-1"},
                   {"imageDataUrl", "data:image/png;base64,QUJD"},
                   {"prompt", "水彩"}};
     },
     kConnectCut},
    {"image_style_transfer", Peer::Silent, 300s,
     [](const std::string& base) {
       return json{{"baseUrl", base},
                   {"apiKey", "k"},
                   {"model", "dall-e-2"},
                   {"imageDataUrl", "data:image/png;base64,QUJD"},
                   {"prompt", "水彩"}};
     },
     kTransferCut},
};

struct Outcome {
  std::string text;
  std::chrono::milliseconds took{0};
};

Outcome run(const Case& c) {
  auto seen = std::make_shared<std::atomic<int>>(0);
  StalledListener stalled;
  ScriptedServer server(
      [peer = c.peer, seen, image = stalled.url() + "img.png"](const ReceivedRequest&) {
        if (peer == Peer::ImageAtStalled) {
          return Script::reply(200, R"({"data":[{"url":")" + image + R"("}]})");
        }
        if (peer == Peer::BusyThenSilent) {
          if ((*seen)++ == 0) {
            return Script()
                .delay(std::chrono::duration_cast<std::chrono::milliseconds>(60s * kScale))
                .send("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
          }
        }
        return Script().silence();
      });
  const std::string base = c.peer == Peer::Stalled ? stalled.url() : server.url("/");
  Harness h;
  h.context.outbound.time_scale = kScale;
  h.context.outbound.weread_gateway = base.substr(0, base.size() - 1);
  EXPECT_TRUE(commands::weread_save_key(h.context.credentials, "wrk-key").ok);
  const auto start = std::chrono::steady_clock::now();
  commands::Answer answer = h.call(c.what, c.args(base));
  Outcome outcome;
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  outcome.text = answer.text;
  const std::vector<testing::Event> events = h.taken();
  if (!events.empty()) outcome.text += " | " + events.back().payload.dump();
  return outcome;
}

TEST(Timeouts, EachCommandIsCutAtItsOwnTimeOut) {
  // The cases wait side by side, so that the table takes as long as its longest row.
  std::vector<Outcome> outcomes(std::size(kCases));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    threads.emplace_back([&, i] { outcomes[i] = run(kCases[i]); });
  }
  for (std::thread& thread : threads) thread.join();

  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(c.timeout * kScale);
    const Outcome& o = outcomes[i];
    SCOPED_TRACE(std::string(c.what) + " #" + std::to_string(i) + ": " + o.text);
    EXPECT_TRUE(names_cut(o.text, c.answer_part));
    EXPECT_NE(o.text.find(c.wording), std::string::npos);
    EXPECT_GE(o.took, due - 5ms);
  }
}

}  // namespace
}  // namespace quorvel::outbound
