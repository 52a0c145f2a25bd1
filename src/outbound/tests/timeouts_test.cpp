// Every network command's connect and total time-outs, and the image deadline: a table of when
// the cut lands against a silent server and against a listener that never completes a connect.
// Time runs scaled; a cut must land no earlier than its time-out, and its text must name which
// cut it was (the connect, the transfer or the deadline), so that a busy machine, which only
// makes a cut later, cannot fail the table.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_harness.h"
#include "commands/key_commands.h"
#include "outbound/image_commands.h"
#include "outbound/resolver.h"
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

// A listening socket on a free loopback port with a backlog of none; `address` then names it.
int loopback_listener(sockaddr_in& address, socklen_t& size) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 0) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "no loopback listener";
    if (listener >= 0) ::close(listener);
    return -1;
  }
  return listener;
}

// A loopback listener whose accept queue is full and never drained: the kernel drops every
// further handshake, so a client's connect hangs until its own time-out.
class StalledListener {
 public:
  StalledListener() {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    listener_ = loopback_listener(address, size);
    if (listener_ < 0) return;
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

// A loopback listener that answers `busy` connections with 503, each after `delay`; with the
// last request read, it fills its accept queue as StalledListener does: every later connect
// hangs.
class BusyListener {
 public:
  BusyListener(int busy, std::chrono::milliseconds delay) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    listener_ = loopback_listener(address, size);
    if (listener_ < 0) return;
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this, busy, delay, address, size] {
      for (int i = 0; i < busy; ++i) serve(i + 1 == busy, delay, address, size);
    });
  }
  ~BusyListener() {
    if (server_.joinable()) server_.join();
    for (int filler : fillers_) ::close(filler);
    if (listener_ >= 0) ::close(listener_);
  }
  BusyListener(const BusyListener&) = delete;
  BusyListener& operator=(const BusyListener&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  // Waits (bounded, so that a client that never comes fails the test instead of hanging it).
  static bool ready(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 30'000) == 1;
  }

  void serve(bool last, std::chrono::milliseconds delay, sockaddr_in address, socklen_t size) {
    if (!ready(listener_)) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    // The whole request, so that closing leaves nothing unread to reset the connection.
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted && ready(client)) {
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      const std::size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && wanted == std::string::npos) {
        const std::size_t length = request.find("Content-Length: ");
        wanted = end + 4 + (length < end ? std::stoul(request.substr(length + 16)) : 0);
      }
    }
    for (int i = 0; last && i < 4; ++i) {
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<const sockaddr*>(&address), size);
      fillers_.push_back(filler);
    }
    std::this_thread::sleep_for(delay);  // the service takes this long to answer
    const std::string reply =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::write(client, reply.data(), reply.size());
    ::shutdown(client, SHUT_WR);
    while (ready(client) && ::read(client, buffer, sizeof buffer) > 0) {
    }
    ::close(client);
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
  std::thread server_;
};

// ImageAtStalled: the reply names an image at an address that never accepts the connection.
// BusyThenStalled: one 503 after 20 s, then a connect that hangs; TwiceBusyThenStalled: two,
// each after 50 s.
enum class Peer {
  Silent,
  Stalled,
  BusyThenSilent,
  ImageAtStalled,
  BusyThenStalled,
  TwiceBusyThenStalled
};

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
    // A 503 after 20 s, the 2 s wait, then a connect that hangs: its own 15 s time-out cuts it,
    // at 37 s, some 80 s before the deadline, and that is what the answer says.
    {"image_generate", Peer::BusyThenStalled, 37s, image, kConnectCut, kTimedOut},
    // Two 503s at 50 s and 102 s, the waits of 2 s and 4 s: the third attempt starts with 14 s
    // left, so its connect time-out is the deadline's.
    {"image_generate", Peer::TwiceBusyThenStalled, 120s, image, kGenerationDeadline},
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
  std::optional<BusyListener> busy;
  if (c.peer == Peer::BusyThenStalled)
    busy.emplace(1, std::chrono::duration_cast<std::chrono::milliseconds>(20s * kScale));
  if (c.peer == Peer::TwiceBusyThenStalled)
    busy.emplace(2, std::chrono::duration_cast<std::chrono::milliseconds>(50s * kScale));
  const std::string base = c.peer == Peer::Stalled ? stalled.url()
                           : busy                  ? busy->url()
                                                   : server.url("/");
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

// A resolver that holds the look-up of one name until the test lets it go (or, so that a
// command that waits for it fails the test instead of hanging it, for 30 s), and answers every
// other name with the loopback address.
class HeldResolver {
 public:
  explicit HeldResolver(std::string held) : held_(std::move(held)) {}
  ~HeldResolver() { release(); }
  HeldResolver(const HeldResolver&) = delete;
  HeldResolver& operator=(const HeldResolver&) = delete;

  HostResolver resolver() const {
    return [gate = gate_, held = held_](const std::string& host, std::uint16_t port) {
      ResolveResult result;
      if (host == held) {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait_for(lock, 30s, [&] { return gate->open; });
        gate->ended = true;
        result.error = "the held look-up was let go";
        return result;
      }
      result.addresses = {SocketAddress{*parse_ip_literal("127.0.0.1"), port}};
      return result;
    };
  }
  // A held look-up has come to its end (let go, or at its own bound).
  bool ended() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->ended;
  }
  void release() const {
    {
      std::lock_guard lock(gate_->mutex);
      gate_->open = true;
    }
    gate_->changed.notify_all();
  }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool ended = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::string held_;
};

// Waits until every helper of resolve_within has ended (bounded).
bool no_lookups_left() {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (lookups_in_flight() != 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The reply names its image at a host whose look-up never answers: the command's limit stops the
// wait for it, as for everything else, and the look-up ends on its own once let go.
TEST(Timeouts, TheLimitStopsWaitingForTheLookUpOfAReturnedAddress) {
  constexpr double kLookupScale = 0.01;  // 120 s -> 1.2 s, 300 s -> 3 s
  struct Row {
    const char* command;
    json args;
    std::chrono::seconds due;
    std::string answer;
  };
  const json style = {{"apiKey", "k"},
                      {"model", "agnes-image-1"},
                      {"imageDataUrl", "data:image/png;base64,QUJD"},
                      {"prompt", "水彩"}};
  const json generate = {{"apiKey", "k"}, {"model", "gpt-image-1"}, {"prompt", "猫"}};
  const Row rows[] = {
      {"image_generate", generate, 120s, std::string(kGenerationDeadline)},
      {"image_style_transfer", style, 300s, "Timeout was reached"},
  };
  ASSERT_TRUE(no_lookups_left());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    HeldResolver held("held.test");
    std::string body;
    ScriptedServer server([&](const ReceivedRequest&) {
      // The picture's address comes after 60 s, well inside the first attempt's 110 s.
      return Script()
          .delay(std::chrono::duration_cast<std::chrono::milliseconds>(60s * kLookupScale))
          .send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    body = R"({"data":[{"url":"https://held.test:)" + std::to_string(server.port()) +
           R"(/img.png"}]})";
    Harness h;
    h.context.outbound.time_scale = kLookupScale;
    h.context.outbound.resolver = held.resolver();
    json args = row.args;
    args["baseUrl"] = server.url("/");
    const auto start = std::chrono::steady_clock::now();
    const commands::Answer answer = h.call(row.command, args);
    const auto took = std::chrono::steady_clock::now() - start;
    // Answered while the look-up was still held: the command did not wait for it.
    EXPECT_FALSE(held.ended());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, row.answer);
    EXPECT_GE(took,
              std::chrono::duration_cast<std::chrono::milliseconds>(row.due * kLookupScale) - 5ms);
    EXPECT_EQ(server.requests().size(), 1u);
    held.release();
    EXPECT_TRUE(no_lookups_left());
  }
}

// Look-ups that were not waited for and never end hold their helpers; past the bound a new one
// is refused at once, and the bound frees up as they end.
TEST(Timeouts, LookUpsLeftRunningAreBounded) {
  ASSERT_TRUE(no_lookups_left());
  HeldResolver held("held.test");
  const HostResolver resolver = held.resolver();
  for (std::size_t i = 0; i < kMaxLookupsInFlight; ++i) {
    EXPECT_FALSE(resolve_within(resolver, "held.test", 443, 0ms)) << i;
  }
  EXPECT_EQ(lookups_in_flight(), kMaxLookupsInFlight);
  std::optional<ResolveResult> refused = resolve_within(resolver, "other.test", 443, 30s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->error, "too many host look-ups are still running");
  held.release();
  ASSERT_TRUE(no_lookups_left());
  std::optional<ResolveResult> answered = resolve_within(resolver, "other.test", 443, 30s);
  ASSERT_TRUE(answered);
  EXPECT_FALSE(answered->error);
  EXPECT_EQ(answered->addresses.size(), 1u);
}

}  // namespace
}  // namespace quorvel::outbound
