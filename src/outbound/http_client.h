// The one HTTP client layer over libcurl that every network command uses: one easy handle per
// request, redirects never followed, HTTP/1.1, http and https only, no proxy, TLS verified
// against the system store (or a CA given in the request), and, for a guarded request, a
// connection only to the addresses that the guard checked.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outbound/ip_address.h"

namespace quorvel::outbound {

// What went wrong with a request. Branch on this, never on message text.
enum class OutboundError {
  Timeout,    // the connect or total time-out fired
  Connect,    // TCP connection or TLS session could not be established, or a peer refused
  Transfer,   // the exchange broke after the connection stood (send or receive)
  TooLarge,   // the reply exceeded the caller's limit
  Setup,      // the request could not be built
  Resources,  // the process had no file descriptor left for the connection
};

struct RequestFailure {
  OutboundError kind = OutboundError::Setup;
  bool head_arrived = false;  // the final response head had been received
  // The connection (with its TLS session) stood: a time-out after this is the total one's,
  // before it the connect time-out's.
  bool connected = false;
  std::vector<std::string> chain;  // the failure's own text first, then its causes

  // The client's error text: the chain joined by ": ".
  std::string text() const;
};

// The failure of a transfer that its caller stopped at the total time-out while the body was
// being read, worded as the client words its own.
RequestFailure body_timeout_failure();

// A time-out that ran out before the transfer began (in a host look-up), worded as the client's.
RequestFailure timeout_failure();

// What a libcurl result code means for a request: its kind and the text that names it.
struct CurlCodeMeaning {
  OutboundError kind = OutboundError::Setup;
  std::string text;
};

// The one mapping from libcurl's result codes (CURLcode as int, so that callers need no curl
// header). `reading_head`: the request had gone out and no final response head had arrived,
// where libcurl reports a head line beyond its bound as running out of memory.
CurlCodeMeaning classify_curl_code(int code, bool reading_head);

// Header name: an RFC 9110 token. Value: no byte 0-8, 10-31 or 127.
bool is_valid_header_name(std::string_view name);
bool is_valid_header_value(std::string_view value);

inline constexpr std::string_view kInvalidHeaderName = "invalid HTTP header name";
inline constexpr std::string_view kInvalidHeaderValue = "invalid HTTP header value";

// The headers that frame the message or name its peer (Content-Length, Transfer-Encoding, Host,
// Connection, TE, Upgrade): the client alone sets them. The canonical spelling of `name` when it
// is one of them, compared without regard to case.
std::optional<std::string_view> client_owned_header(std::string_view name);

// Request headers in order; setting a name that is present (compared without regard to case)
// replaces its value in place.
class HeaderMap {
 public:
  // Fails with a fixed text (never the value, which may be a key) when the name or value is
  // not valid.
  std::optional<std::string> set(std::string name, std::string value);
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool contains(std::string_view name) const;
  // Overwrites every value (they may hold keys) before the map is dropped.
  void wipe_values();

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

struct PinnedHost {
  std::string host;  // the URL's host name as serialised
  std::uint16_t port = 0;
  std::vector<SocketAddress> addresses;  // sorted, unique
};

struct MultipartField {
  std::string name;
  std::string data;
  std::optional<std::string> filename;      // a file field when set
  std::optional<std::string> content_type;  // for a file field
};

enum class HttpMethod { Get, Post };

// Where a request may connect and whom it trusts. Only the builders in outbound/guard.h make one:
// guarded_request for an address that a caller gave (its checked addresses pinned, every
// connection checked against them, no proxy) and fixed_service_request for a fixed address of
// the build (no guard, by design). A request cannot be made without one.
class Route {
 public:
  // Guarded: the name is resolved only to `pin`, and every connection is checked against
  // `allowed_peers`; a guarded route with no allowed peer connects nowhere.
  bool guarded() const { return guarded_; }
  const std::optional<PinnedHost>& pin() const { return pin_; }
  const std::vector<SocketAddress>& allowed_peers() const { return allowed_peers_; }
  const std::string& ca_pem() const { return ca_pem_; }  // trusted CAs in PEM; empty: the system's
  const std::string& proxy() const { return proxy_; }    // not guarded only; empty: none

 private:
  Route() = default;
  friend struct RouteBuilder;           // outbound/guard.cpp
  friend struct UncheckedRouteForTest;  // the test tree only: a route that no guard checked

  bool guarded_ = true;
  std::optional<PinnedHost> pin_;
  std::vector<SocketAddress> allowed_peers_;
  std::string ca_pem_;
  std::string proxy_;
};

struct HttpRequest {
  explicit HttpRequest(Route route) : route(std::move(route)) {}

  HttpMethod method = HttpMethod::Get;
  std::string url;  // absolute, already checked
  HeaderMap headers;
  std::optional<std::string> body;               // POST body
  std::vector<MultipartField> multipart;         // a multipart/form-data body when not empty
  std::chrono::milliseconds connect_timeout{0};  // 0: none of our own
  std::chrono::milliseconds total_timeout{0};    // 0: none
  Route route;
};

struct ResponseHead {
  long status = 0;
  std::string content_type;  // the first Content-Type of the final head, or empty
  bool has_content_type = false;
};

// Callbacks run on the thread that performs the request.
struct ResponseHandlers {
  std::function<void(const ResponseHead&)> on_head;  // once, when the final head has arrived
  std::function<bool(std::string_view)> on_data;     // each body piece; false stops the transfer
  // Asked once, when the final head has arrived: false ends the transfer there with its body
  // unread, and the request counts as done. Empty: the body is always read.
  std::function<bool(const ResponseHead&)> wants_body;
};

struct TransferOutcome {
  std::optional<RequestFailure> failure;
  ResponseHead head;
  bool head_arrived = false;
};

// The guard's peer rule: an address may be dialled only when it is one of the checked ones
// and not a refused address.
bool check_peer(const SocketAddress& peer, const std::vector<SocketAddress>& allowed);

// Performs the request; blocks until it has finished. What a handler throws stops the transfer
// and is thrown again from here once libcurl has returned.
TransferOutcome perform(const HttpRequest& request, ResponseHandlers& handlers);

struct WholeResponse {
  ResponseHead head;
  std::string body;
};

struct WholeResult {
  std::optional<WholeResponse> response;
  std::optional<RequestFailure> failure;
};

// Reads the whole body, refusing one above `max_body_bytes` with OutboundError::TooLarge. When
// `wants_body` declines a head, the response has that head and an empty body that was not read.
WholeResult fetch_whole(const HttpRequest& request, std::size_t max_body_bytes,
                        const std::function<bool(const ResponseHead&)>& wants_body = {});

}  // namespace quorvel::outbound
