/*
 * Sends one HTTP request through libcurl and reports either the response or a classified failure.
 * `perform` builds a fresh handle, sets its options and runs the transfer on the calling thread;
 * libcurl's callbacks meanwhile record what happened in a shared `Transfer` and pass the head and
 * the body to the caller's handlers. After the transfer those records, together with libcurl's
 * code, decide the outcome. For a guarded route, each address is checked again as its socket is
 * opened. `fetch_whole` builds on `perform` to collect a body up to a size limit.
 */
#include "outbound/http_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <exception>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "outbound/ascii.h"

namespace quorvel::outbound {

namespace {

constexpr std::string_view kSendFailed = "error sending request";
constexpr std::string_view kBodyFailed = "error reading response body";
constexpr std::string_view kPeerRefused = "connection to an address that was not checked refused";
constexpr std::string_view kTooLarge = "response body too large";
constexpr std::string_view kOutOfDescriptors = "no file descriptor left for a connection";
constexpr std::string_view kHeadersTooLarge = "request headers too large";
constexpr std::string_view kResponseHeadersTooLarge = "response headers too large";
// Well below libcurl's own bound on a request head.
constexpr std::size_t kMaxRequestHeaderBytes = std::size_t{256} * 1024;

bool is_token_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // The view leaves out the literal's closing zero, so a zero byte is not taken for a token
  // character.
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Owns everything libcurl needs for one transfer and frees it on every way out of `perform`,
// exceptions included. The easy handle goes first, because it still refers to the lists and the
// form, which it does not copy.
struct CurlHandle {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_slist* resolve = nullptr;
  curl_mime* mime = nullptr;
  ~CurlHandle() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
    curl_mime_free(mime);
    // Free this worker thread's TLS library state now: a pooled worker may still be parked when
    // the process exits, and the library's clean-up at exit cannot reach another thread's state.
    OPENSSL_thread_stop();
  }
};

// State shared with libcurl's callbacks for one transfer.
struct Transfer {
  const HttpRequest* request = nullptr;
  ResponseHandlers* handlers = nullptr;
  CURL* easy = nullptr;
  ResponseHead head;
  // The Content-Type of the header block being read. It moves into `head` only when the block ends
  // and proves to be the final response.
  std::optional<std::string> pending_content_type;
  bool head_arrived = false;
  bool connected = false;  // the connection and its TLS session stood
  bool peer_refused = false;
  int socket_errno = 0;  // why the last socket could not be opened
  bool stopped_by_handler = false;
  bool body_declined = false;  // wants_body said no: the transfer ended at the head
  std::exception_ptr thrown;   // what a handler threw inside a callback of libcurl
};

// Runs a callback's work for libcurl: an exception must not unwind through the library's own
// frames, so it is kept, the transfer is stopped with `on_throw`, and perform throws it again
// once curl_easy_perform has returned.
template <class Result, class Work>
Result caught_in_callback(Transfer* transfer, Result on_throw, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    transfer->thrown = std::current_exception();
    // `on_throw` must be a value that libcurl takes as a failure of that callback; otherwise the
    // transfer would run on after the exception.
    return on_throw;
  }
}

// Opens the socket for a connection libcurl is about to make. This is the last point where the
// real peer address can be compared with the checked ones.
curl_socket_t open_socket_work(void* clientp, curlsocktype purpose, curl_sockaddr* address) {
  auto* transfer = static_cast<Transfer*>(clientp);
  if (purpose != CURLSOCKTYPE_IPCXN || address == nullptr) return CURL_SOCKET_BAD;
  if (transfer->request->route.guarded()) {
    std::optional<SocketAddress> peer = from_sockaddr(&address->addr);
    // An address that cannot be read is refused like one that is not allowed. The flag is needed
    // because libcurl sees only a failed socket and cannot say why.
    if (!peer || !check_peer(*peer, transfer->request->route.allowed_peers())) {
      transfer->peer_refused = true;
      return CURL_SOCKET_BAD;
    }
  }
  // SOCK_CLOEXEC keeps the descriptor from leaking into a program that another thread may start at
  // the same moment.
  const curl_socket_t opened =
      socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  // errno is saved at once, as later library calls may overwrite it before `perform` looks at it.
  if (opened == CURL_SOCKET_BAD) transfer->socket_errno = errno;
  return opened;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The end also loses CR and LF, because libcurl hands over each header line with its line end.
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Called once for each header line, the status line and the closing blank line included, so a
// block is followed through state kept in `transfer`.
std::size_t header_line_work(char* data, std::size_t size, std::size_t count, void* userdata) {
  auto* transfer = static_cast<Transfer*>(userdata);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    // A new status line starts a new block, so a Content-Type from an interim response does not
    // carry over to the final one.
    transfer->pending_content_type.reset();
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // Interim 1xx blocks are passed over. The second condition keeps a later blank line, such as
    // the one after trailers, from reporting the head twice.
    if (status >= 200 && !transfer->head_arrived) {
      transfer->head_arrived = true;
      transfer->head.status = status;
      transfer->head.has_content_type = transfer->pending_content_type.has_value();
      transfer->head.content_type = transfer->pending_content_type.value_or(std::string());
      if (transfer->handlers->on_head) transfer->handlers->on_head(transfer->head);
      // `on_head` runs first, so the caller has seen the head even when it then declines the body.
      if (transfer->handlers->wants_body && !transfer->handlers->wants_body(transfer->head)) {
        // Returning less than the line's length makes libcurl fail with a write error; this flag
        // lets `perform` treat that as a success.
        transfer->body_declined = true;
        return 0;  // ends the transfer before any of the body is read
      }
    }
  } else if (const std::size_t colon = line.find(':');
             colon != std::string_view::npos && !transfer->pending_content_type &&
             ascii_iequal(line.substr(0, colon), "content-type")) {
    // The first Content-Type of a block wins. "Content-Type: text/html" followed by a line end is
    // stored as "text/html".
    transfer->pending_content_type = std::string(trim_ows(line.substr(colon + 1)));
  }
  return length;
}

std::size_t body_piece_work(char* data, std::size_t size, std::size_t count, void* userdata) {
  auto* transfer = static_cast<Transfer*>(userdata);
  const std::size_t length = size * count;
  if (length == 0) return 0;
  // Without an `on_data` handler the body is read and dropped.
  if (transfer->handlers->on_data && !transfer->handlers->on_data(std::string_view(data, length))) {
    transfer->stopped_by_handler = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

// Called once the connection (and any TLS handshake) stands, before the request is sent.
int connection_ready(void* clientp, char*, char*, int, int) {
  // A later failure can thus be told from one where no connection was ever made.
  static_cast<Transfer*>(clientp)->connected = true;
  return CURL_PREREQFUNC_OK;
}

// The plain function libcurl calls. Like the two after it, it only wraps its `_work` function, so
// that a throw becomes a failure code.
curl_socket_t open_socket(void* clientp, curlsocktype purpose, curl_sockaddr* address) {
  return caught_in_callback(static_cast<Transfer*>(clientp), curl_socket_t{CURL_SOCKET_BAD},
                            [&] { return open_socket_work(clientp, purpose, address); });
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* userdata) {
  // A header line is never empty, so zero always differs from its length and stops the transfer.
  return caught_in_callback(static_cast<Transfer*>(userdata), std::size_t{0},
                            [&] { return header_line_work(data, size, count, userdata); });
}

std::size_t on_body_piece(char* data, std::size_t size, std::size_t count, void* userdata) {
  return caught_in_callback(static_cast<Transfer*>(userdata),
                            static_cast<std::size_t>(CURL_WRITEFUNC_ERROR),
                            [&] { return body_piece_work(data, size, count, userdata); });
}

void global_init() {
  // Threads that make the first request together wait here until libcurl is initialised once;
  // later calls return at once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "X-A" with an empty value becomes "X-A;", because curl reads "X-A:" as an order to leave that
// header out.
std::string header_line(const std::string& name, const std::string& value) {
  // "Name;" is curl's form for a header with an empty value.
  return value.empty() ? name + ";" : name + ": " + value;
}

// Builds libcurl's form "host:port:address,address". An IPv6 address goes in brackets, since its
// own colons would blur the separators.
std::string resolve_entry(const PinnedHost& pin) {
  std::string entry = pin.host + ":" + std::to_string(pin.port) + ":";
  for (std::size_t i = 0; i < pin.addresses.size(); ++i) {
    if (i != 0) entry += ',';
    const std::string ip = to_string(pin.addresses[i].ip);
    entry += pin.addresses[i].ip.family == IpAddress::Family::V6 ? "[" + ip + "]" : ip;
  }
  return entry;
}

RequestFailure setup_failure(std::string text) {
  RequestFailure failure;
  failure.kind = OutboundError::Setup;
  failure.chain.push_back(std::move(text));
  return failure;
}

// Sets every option of the request; the first failing option's text on failure.
std::optional<std::string> configure(CurlHandle& handle, const HttpRequest& request,
                                     Transfer& transfer, char* error_buffer) {
  CURL* easy = handle.easy;
  bool ok = true;
  // Each option is set even after one has failed, but a failure sticks, so one test of `ok` covers
  // the whole run.
  const auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer));
  set(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // A proxy would void the pinned addresses of a guarded request.
  const Route& route = request.route;
  // An empty proxy is passed on purpose instead of leaving the option out: libcurl would otherwise
  // take a proxy from the environment variables.
  const bool proxied = !route.guarded() && !route.proxy().empty();
  set(curl_easy_setopt(easy, CURLOPT_PROXY, proxied ? route.proxy().c_str() : ""));
  set(curl_easy_setopt(easy, CURLOPT_NOPROXY, ""));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L));
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(request.connect_timeout.count())));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count())));
  if (!route.ca_pem().empty()) {
    // CURL_BLOB_COPY is needed because `blob` ends with this block; libcurl keeps its own copy of
    // the certificates. With no CA given, libcurl's default trust store applies.
    curl_blob blob{const_cast<char*>(route.ca_pem().data()), route.ca_pem().size(), CURL_BLOB_COPY};
    set(curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob));
  }
  set(curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, open_socket));
  set(curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, connection_ready));
  set(curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body_piece));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
  if (!ok) return "the HTTP client could not be configured";

  // The pinned entry makes libcurl use the addresses already checked instead of asking DNS again,
  // where the answer could have changed in the meantime.
  if (route.pin()) {
    handle.resolve = curl_slist_append(nullptr, resolve_entry(*route.pin()).c_str());
    if (handle.resolve == nullptr) return "out of memory";
    set(curl_easy_setopt(easy, CURLOPT_RESOLVE, handle.resolve));
  }

  for (const auto& [name, value] : request.headers.entries()) {
    // On failure curl_slist_append returns null and leaves the old list as it was. Assigning only
    // after the test keeps that list in the handle, which frees it.
    curl_slist* next = curl_slist_append(handle.headers, header_line(name, value).c_str());
    if (next == nullptr) return "out of memory";
    handle.headers = next;
  }
  // No "Expect: 100-continue" round trip unless the caller asks for one.
  if (!request.headers.contains("expect")) {
    // A name with a colon and no value tells libcurl not to send the header it would add by
    // itself.
    curl_slist* next = curl_slist_append(handle.headers, "Expect:");
    if (next == nullptr) return "out of memory";
    handle.headers = next;
  }
  set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle.headers));

  // A form takes precedence: when there are fields, neither `method` nor `body` is looked at, and
  // libcurl sends a POST.
  if (!request.multipart.empty()) {
    handle.mime = curl_mime_init(easy);
    for (const MultipartField& field : request.multipart) {
      curl_mimepart* part = curl_mime_addpart(handle.mime);
      set(curl_mime_name(part, field.name.c_str()));
      set(curl_mime_data(part, field.data.data(), field.data.size()));
      if (field.filename) set(curl_mime_filename(part, field.filename->c_str()));
      if (field.content_type) set(curl_mime_type(part, field.content_type->c_str()));
    }
    set(curl_easy_setopt(easy, CURLOPT_MIMEPOST, handle.mime));
  } else {
    switch (request.method) {
      case HttpMethod::Post: {
        // CURLOPT_POSTFIELDS keeps only the pointer, so the bytes must last until the transfer
        // ends. The request's own body does, and so does this static empty string. The explicit
        // size lets a body contain zero bytes.
        static const std::string kNoBody;
        const std::string& body = request.body ? *request.body : kNoBody;
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size())));
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data()));
        break;
      }
      case HttpMethod::Get: set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L)); break;
    }
  }
  if (!ok) return "the HTTP client could not be configured";
  return std::nullopt;
}

}  // namespace

// A chain of a, b and c reads "a: b: c". Empty parts at the start add no separator.
std::string RequestFailure::text() const {
  std::string out;
  for (const std::string& part : chain) {
    if (!out.empty()) out += ": ";
    out += part;
  }
  return out;
}

// Matches the failure `perform` builds when time runs out after the head: the same kind, flags and
// leading texts.
RequestFailure body_timeout_failure() {
  RequestFailure failure;
  failure.kind = OutboundError::Timeout;
  failure.head_arrived = true;
  failure.connected = true;
  failure.chain = {std::string(kBodyFailed), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)};
  return failure;
}

// Leaves the connection flags at their defaults and names no phase, so it also suits a wait that
// ended before any transfer began, such as the guard's host look-up.
RequestFailure timeout_failure() {
  RequestFailure failure;
  failure.kind = OutboundError::Timeout;
  failure.chain = {curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)};
  return failure;
}

namespace {

// Groups libcurl's codes by how far the request got. Certificate and TLS set-up errors count as
// Connect, since no request went out; faults while sending or receiving are Transfer. Codes not
// listed, a malformed URL for one, fall to Setup.
OutboundError classify_curl_kind(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return OutboundError::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CLIENTCERT: return OutboundError::Connect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_AGAIN: return OutboundError::Transfer;
    case CURLE_FILESIZE_EXCEEDED: return OutboundError::TooLarge;
    default: return OutboundError::Setup;
  }
}

}  // namespace

CurlCodeMeaning classify_curl_code(int code, bool reading_head) {
  const auto curl_code = static_cast<CURLcode>(code);
  // While the head is being read, this code is taken as response headers past libcurl's size bound
  // and blamed on the transfer. At any other time it keeps its plain meaning and falls to Setup.
  if (curl_code == CURLE_OUT_OF_MEMORY && reading_head)
    return {OutboundError::Transfer, std::string(kResponseHeadersTooLarge)};
  return {classify_curl_kind(curl_code), curl_easy_strerror(curl_code)};
}

bool is_valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

bool is_valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    // Without the cast, bytes from 0x80 up could be negative and would fail the test below. They
    // are accepted, as is a tab; CR and LF are refused, so a value cannot start a header line of
    // its own.
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

std::optional<std::string_view> client_owned_header(std::string_view name) {
  static constexpr std::string_view kOwned[] = {
      "Content-Length", "Transfer-Encoding", "Host", "Connection", "TE", "Upgrade"};
  for (std::string_view owned : kOwned) {
    // Returns the list's spelling, so "host" yields "Host". The view points at a literal and stays
    // valid after `name` is gone.
    if (ascii_iequal(owned, name)) return owned;
  }
  return std::nullopt;
}

// Names are unique whatever their case. Setting "Accept" and then "ACCEPT" keeps the first
// spelling and place with the new value. A refused name or value leaves the map unchanged.
std::optional<std::string> HeaderMap::set(std::string name, std::string value) {
  if (!is_valid_header_name(name)) return std::string(kInvalidHeaderName);
  if (!is_valid_header_value(value)) return std::string(kInvalidHeaderValue);
  for (auto& entry : entries_) {
    if (ascii_iequal(entry.first, name)) {
      entry.second = std::move(value);
      return std::nullopt;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
  return std::nullopt;
}

bool HeaderMap::contains(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& entry) { return ascii_iequal(entry.first, name); });
}

void HeaderMap::wipe_values() {
  for (auto& entry : entries_) {
    // The overwrite has to come before clear(), which would only set the length to zero and leave
    // the bytes in memory. explicit_bzero is used because the compiler may drop a plain memset
    // here.
    explicit_bzero(entry.second.data(), entry.second.size());
    entry.second.clear();
  }
}

bool check_peer(const SocketAddress& peer, const std::vector<SocketAddress>& allowed) {
  // Tested before the list, so a private or reserved address is refused even if it was somehow
  // allowed.
  if (is_private_or_reserved_ip(peer.ip)) return false;
  return std::find(allowed.begin(), allowed.end(), peer) != allowed.end();
}

// Blocks until the transfer ends. Failures come back in the outcome, but an exception from a
// handler passes through to the caller.
TransferOutcome perform(const HttpRequest& request, ResponseHandlers& handlers) {
  global_init();
  TransferOutcome outcome;
  CurlHandle handle;
  if (handle.easy == nullptr) {
    outcome.failure = setup_failure("the HTTP client could not be created");
    return outcome;
  }
  std::size_t header_bytes = 0;
  // The 4 stands for the colon, the space and the line end, so a 6-byte name with a 10-byte value
  // counts 20. The limit is applied before any connection is made.
  for (const auto& [name, value] : request.headers.entries())
    header_bytes += name.size() + value.size() + 4;
  if (header_bytes > kMaxRequestHeaderBytes) {
    outcome.failure = setup_failure(std::string(kHeadersTooLarge));
    return outcome;
  }
  Transfer transfer;
  transfer.request = &request;
  transfer.handlers = &handlers;
  transfer.easy = handle.easy;
  // libcurl writes here during the transfer, so the buffer must outlive curl_easy_perform. It
  // starts empty, and an empty text is later left out of the chain.
  char error_buffer[CURL_ERROR_SIZE] = {};
  if (std::optional<std::string> error = configure(handle, request, transfer, error_buffer)) {
    outcome.failure = setup_failure(std::move(*error));
    return outcome;
  }

  const CURLcode code = curl_easy_perform(handle.easy);
  // A kept exception comes before libcurl's code, which shows only that a callback failed.
  // Unwinding still frees the handle.
  if (transfer.thrown) std::rethrow_exception(transfer.thrown);
  // The head is copied before the result is judged, so a caller can see the status even when the
  // body then fails.
  outcome.head = transfer.head;
  outcome.head_arrived = transfer.head_arrived;
  if (code == CURLE_OK || transfer.body_declined) return outcome;

  long request_bytes = 0;
  curl_easy_getinfo(handle.easy, CURLINFO_REQUEST_SIZE, &request_bytes);
  // Bytes sent and no head yet means that the response head was being awaited or read.
  CurlCodeMeaning meaning = classify_curl_code(code, request_bytes > 0 && !transfer.head_arrived);
  RequestFailure failure;
  failure.head_arrived = transfer.head_arrived;
  failure.connected = transfer.connected || transfer.head_arrived;
  failure.kind = meaning.kind;
  failure.chain.emplace_back(transfer.head_arrived ? kBodyFailed : kSendFailed);
  // What the socket callback saw overrides the kind derived from libcurl's code, which cannot tell
  // a refused peer from other connection trouble.
  if (transfer.peer_refused) {
    failure.kind = OutboundError::Connect;
    failure.chain.emplace_back(kPeerRefused);
  }
  // Covers both the process's own limit and the system-wide one. Its separate kind lets a caller
  // tell a local shortage from an unreachable server.
  if (transfer.socket_errno == EMFILE || transfer.socket_errno == ENFILE) {
    failure.kind = OutboundError::Resources;
    failure.chain.emplace_back(kOutOfDescriptors);
    failure.chain.emplace_back(std::strerror(transfer.socket_errno));
  }
  // libcurl's general text and the detail in the buffer may be identical or empty, so each is
  // added only if it brings something new.
  const auto add = [&failure](std::string text) {
    if (!text.empty() &&
        std::find(failure.chain.begin(), failure.chain.end(), text) == failure.chain.end()) {
      failure.chain.push_back(std::move(text));
    }
  };
  add(std::move(meaning.text));
  add(error_buffer);
  outcome.failure = std::move(failure);
  return outcome;
}

// Gathers the body in memory and gives either a complete response or a failure, never a cut-off
// body.
WholeResult fetch_whole(const HttpRequest& request, std::size_t max_body_bytes,
                        const std::function<bool(const ResponseHead&)>& wants_body) {
  WholeResult result;
  std::string body;
  bool too_large = false;
  ResponseHandlers handlers;
  handlers.wants_body = wants_body;
  handlers.on_data = [&](std::string_view piece) {
    // Comparing with the room left avoids an overflow in a sum, and `body` never exceeds the
    // limit, so the subtraction cannot wrap. With a limit of 10 and 8 bytes held, a piece of 2
    // fits and one of 3 ends the transfer.
    if (piece.size() > max_body_bytes - body.size()) {
      too_large = true;
      return false;
    }
    body.append(piece);
    return true;
  };
  TransferOutcome outcome = perform(request, handlers);
  // Has to be tested before `outcome.failure`: to `perform` the stop is a write error, which would
  // be reported as a Transfer failure without the real cause.
  if (too_large) {
    RequestFailure failure;
    failure.kind = OutboundError::TooLarge;
    failure.head_arrived = true;
    failure.connected = true;
    failure.chain = {std::string(kBodyFailed), std::string(kTooLarge)};
    result.failure = std::move(failure);
    return result;
  }
  if (outcome.failure) {
    result.failure = std::move(outcome.failure);
    return result;
  }
  // When `wants_body` declines, `perform` reports no failure, so the result is a response with its
  // head and an empty body.
  result.response = WholeResponse{outcome.head, std::move(body)};
  return result;
}

}  // namespace quorvel::outbound
