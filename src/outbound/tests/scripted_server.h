// A scripted HTTP/HTTPS server for the network tests: it listens on a loopback address and an
// ephemeral port, records every raw request, and answers each connection by playing a script
// (pieces of bytes, delays, a close mid-body, silence). It stops when destroyed, and on its own
// after a fixed lifetime.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvel::outbound::testing {

// A test certificate authority and one server certificate signed by it, made at run time.
struct TestCa {
  std::string ca_pem;    // the CA certificate, for the client's trust store
  std::string cert_pem;  // server certificate for `names` and the loopback addresses
  std::string key_pem;   // its private key

  static TestCa make(const std::vector<std::string>& names);
};

struct Step {
  enum class Kind { Send, Delay, Close, Silence, Hold, Pieces };
  Kind kind = Kind::Send;
  std::string bytes;
  std::chrono::milliseconds delay{0};
  std::function<void()> hold;
  std::function<std::string()> next_piece;
};

struct Script {
  std::vector<Step> steps;

  Script& send(std::string bytes);
  Script& delay(std::chrono::milliseconds wait);
  // Closes the connection at once, whatever the head promised.
  Script& close();
  // Sends nothing more and keeps the connection open until the client goes.
  Script& silence();
  // Goes on when `until` returns: a step that the test releases, so that the pieces sent
  // before and after it reach the client apart under any load.
  Script& hold(std::function<void()> until);
  // Sends what `next` makes, piece after piece, until it makes an empty piece or the client
  // goes: a body of any length, without end if `next` never runs dry.
  Script& pieces(std::function<std::string()> next);

  // A whole reply with Content-Length.
  static Script reply(int status, std::string body,
                      std::vector<std::string> headers = {"Content-Type: text/plain"});
  // A head without a length (the body ends when the connection closes).
  static Script head(int status, std::vector<std::string> headers = {"Content-Type: text/plain"});
};

struct ReceivedRequest {
  std::string head;  // request line and header lines, as received
  std::string body;

  std::string request_line() const;
  // The value of the first header with this name (case-insensitive), or none.
  std::optional<std::string> header(std::string_view name) const;
  bool has_header(std::string_view name) const { return header(name).has_value(); }
};

class ScriptedServer {
 public:
  using Handler = std::function<Script(const ReceivedRequest& request)>;

  struct Options {
    std::string bind = "127.0.0.1";  // a loopback address only
    const TestCa* tls = nullptr;     // HTTPS when set
    std::chrono::seconds lifetime{120};
  };

  ScriptedServer(Options options, Handler handler);
  explicit ScriptedServer(Handler handler) : ScriptedServer(Options{}, std::move(handler)) {}
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (https with TLS; IPv6 in brackets).
  std::string url(std::string_view path = "/") const;
  std::string url_for_host(std::string_view host, std::string_view path = "/") const;

  std::vector<ReceivedRequest> requests() const;
  std::size_t connection_count() const;
  // Waits until `count` connections have ended (bounded by `limit`).
  bool wait_for_closed(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  struct Shared;
  void accept_loop();
  std::shared_ptr<Shared> shared_;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
};

}  // namespace quorvel::outbound::testing
