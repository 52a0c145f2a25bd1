// A fake model endpoint for whole-program checks (the desktop window, quorvel-invoke): the
// scripted server on 127.0.0.1 and an ephemeral port, which it prints as one line. Each line
// read on standard input releases the next piece of a stream, the line "open" the held
// requests; it ends when its standard input closes, or after five minutes.
//   /stream  a 200 event stream in four pieces, one character split between the first two;
//            each piece after the first waits for a line on standard input, so that the
//            client can take each piece before the next is sent, under any load
//   /endless a 200 event stream of numbered records (see Records) that never ends
//   /big     the same records, 10,000,000 bytes of them, then the end of the body
//   /at-total   the same records, exactly the 32 MiB a stream may deliver, then the end
//   /past-total the same, one byte more
//   /held    a 200 text reply "released", sent once "open" has been read
//   /silent  no reply at all, the connection kept open until the client goes
//   Each request to /held or /silent prints "arrived N", N counting them from 1.
//   /error   a 500 reply with a JSON body
//   /api/payments/orders...  an order reply
//   /images/generations      an image reply with Base64 text
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "scripted_server.h"

using namespace std::chrono_literals;
using quorvel::outbound::testing::ReceivedRequest;
using quorvel::outbound::testing::Script;
using quorvel::outbound::testing::ScriptedServer;

namespace {

// Pieces released by the lines of standard input; all of them once it has closed.
struct Releases {
  std::mutex mutex;
  std::condition_variable changed;
  long released = 0;
  long taken = 0;
  bool closed = false;
  bool open = false;  // held requests may answer

  void release(bool last) {
    std::lock_guard lock(mutex);
    ++released;
    closed = closed || last;
    changed.notify_all();
  }
  void open_held() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void wait_until_open() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return open || closed; });
  }
  void wait_for_end(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    changed.wait_until(lock, deadline, [this] { return closed; });
  }
  // Waits for the next release, or the end of standard input.
  void take() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return closed || released > taken; });
    ++taken;
  }
};

// Records of 30 bytes, `data: {"delta":"0000000000"}` and a blank line with the record's number
// in ten digits, counting from 0; sent in pieces of 64 KiB that cut records anywhere, up to
// `total` bytes (0: without end).
class Records {
 public:
  explicit Records(std::size_t total) : total_(total) {}

  std::string operator()() {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t size = total_ == 0 ? kPiece : std::min(kPiece, total_ - sent_);
    std::string piece;
    piece.reserve(size);
    while (piece.size() < size) {
      if (at_ == record_.size()) next_record();
      const std::size_t take = std::min(size - piece.size(), record_.size() - at_);
      piece.append(record_, at_, take);
      at_ += take;
    }
    sent_ += piece.size();
    return piece;
  }

 private:
  void next_record() {
    char digits[11];
    std::snprintf(digits, sizeof digits, "%010lu", number_++);
    record_ = std::string("data: {\"delta\":\"") + digits + "\"}\n\n";
    at_ = 0;
  }
  std::size_t total_;
  std::size_t sent_ = 0;
  unsigned long number_ = 0;
  std::string record_;
  std::size_t at_ = 0;
};

}  // namespace

int main() {
  Releases releases;
  std::mutex output;
  long arrived = 0;
  ScriptedServer::Options options;
  options.lifetime = 300s;
  ScriptedServer server(options, [&](const ReceivedRequest& request) {
    const std::string line = request.request_line();
    const bool held = line.find(" /held ") != std::string::npos;
    if (held || line.find(" /silent ") != std::string::npos) {
      {
        std::lock_guard lock(output);
        std::cout << "arrived " << ++arrived << std::endl;
      }
      if (!held) return Script().silence();
      releases.wait_until_open();
      return Script::reply(200, "released");
    }
    constexpr std::size_t kStreamTotal = std::size_t{32} * 1024 * 1024;
    for (const auto& [path, total] :
         {std::pair{" /endless ", std::size_t{0}}, std::pair{" /big ", std::size_t{10'000'000}},
          std::pair{" /at-total ", kStreamTotal}, std::pair{" /past-total ", kStreamTotal + 1}}) {
      if (line.find(path) == std::string::npos) continue;
      Script script = Script::head(200, {"Content-Type: text/event-stream"});
      script.pieces(Records(total));
      return script;
    }
    if (line.find(" /api/payments/orders") != std::string::npos) {
      return Script::reply(200, R"({"status":"pending","orderId":"o1"})",
                           {"Content-Type: application/json"});
    }
    if (line.find(" /images/generations ") != std::string::npos) {
      return Script::reply(200, R"({"data":[{"b64_json":"QUJD"}]})",
                           {"Content-Type: application/json"});
    }
    if (line.find(" /error ") != std::string::npos) {
      return Script::reply(500, R"({"error":{"message":"模型过载"}})",
                           {"Content-Type: application/json"});
    }
    Script script = Script::head(200, {"Content-Type: text/event-stream"});
    const auto next = [&releases] { releases.take(); };
    script.send("data: {\"delta\":\"你好\xE4")
        .hold(next)
        .send("\xB8\xAD\"}\n\n")
        .hold(next)
        .send("data: {\"delta\":\"world\"}\n\n")
        .hold(next)
        .send("data: [DONE]\n\n");
    return script;
  });
  std::cout << server.port() << std::endl;
  std::thread reader([&releases] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "open") {
        releases.open_held();
      } else {
        releases.release(false);
      }
    }
    releases.release(true);
  });
  reader.detach();
  releases.wait_for_end(std::chrono::steady_clock::now() + 300s);
  return 0;
}
