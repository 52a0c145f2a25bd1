// A fake model endpoint for whole-program checks (the desktop window, quorvel-invoke): the
// scripted server on 127.0.0.1 and an ephemeral port, which it prints as one line. It ends
// when its standard input closes, or after two minutes.
//   /stream  a 200 event stream in pieces 200 ms apart (so that a loaded machine still reads
//            them apart), one character split between two pieces
//   /error   a 500 reply with a JSON body
//   /api/payments/orders...  an order reply
//   /images/generations      an image reply with Base64 text
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "scripted_server.h"

using namespace std::chrono_literals;
using quorvel::outbound::testing::ReceivedRequest;
using quorvel::outbound::testing::Script;
using quorvel::outbound::testing::ScriptedServer;

int main() {
  ScriptedServer server([](const ReceivedRequest& request) {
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
    script.send("data: {\"delta\":\"你好\xE4")
        .delay(200ms)
        .send("\xB8\xAD\"}\n\n")
        .delay(200ms)
        .send("data: {\"delta\":\"world\"}\n\n")
        .delay(200ms)
        .send("data: [DONE]\n\n");
    return script;
  });
  std::cout << server.port() << std::endl;
  const auto end = std::chrono::steady_clock::now() + 120s;
  std::string line;
  while (std::chrono::steady_clock::now() < end && std::getline(std::cin, line)) {
  }
  return 0;
}
