// A fake model endpoint for whole-program checks (the desktop window, quorvel-invoke): the
// scripted server on 127.0.0.1 and an ephemeral port, which it prints as one line. Each line
// read on standard input releases the next piece of a stream; it ends when its standard input
// closes, or after two minutes.
//   /stream  a 200 event stream in four pieces, one character split between the first two;
//            each piece after the first waits for a line on standard input, so that the
//            client can take each piece before the next is sent, under any load
//   /error   a 500 reply with a JSON body
//   /api/payments/orders...  an order reply
//   /images/generations      an image reply with Base64 text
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

  void release(bool last) {
    std::lock_guard lock(mutex);
    ++released;
    closed = closed || last;
    changed.notify_all();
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

}  // namespace

int main() {
  Releases releases;
  ScriptedServer server([&releases](const ReceivedRequest& request) {
    const std::string line = request.request_line();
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
    while (std::getline(std::cin, line)) releases.release(false);
    releases.release(true);
  });
  reader.detach();
  releases.wait_for_end(std::chrono::steady_clock::now() + 120s);
  return 0;
}
