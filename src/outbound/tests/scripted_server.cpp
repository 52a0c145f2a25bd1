/*
 * Makes throwaway certificates for TLS tests, builds scripts step by step and plays them to
 * clients from a loopback listener. One acceptor thread polls the listener and starts a worker
 * thread for each accepted connection; the worker reads one request, stores it, asks the handler
 * for a script and plays the steps. The test thread and the workers meet in one shared state,
 * where a mutex guards the request list, the counters and the worker list, and an atomic flag asks
 * the threads to stop. Teardown sets that flag, then joins the acceptor before the workers, so no
 * worker can be added while they are being joined.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "outbound/ascii.h"

namespace quorvel::outbound::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Limits the head and the body separately. The size is tested before each read of up to 16384
// bytes, so a buffer can end at most 16383 bytes above the 8388608 given here.
constexpr std::size_t kMaxRequestBytes = std::size_t{8} * 1024 * 1024;

// ---- certificates ----

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // The pointer from BIO_get_mem_data refers to memory the BIO owns, so the text is copied before
  // BIO_free.
  std::string out(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return out;
}

std::string to_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // The null cipher writes the key unencrypted, which lets the server constructor read it back
  // without a passphrase.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return out;
}

// The context names issuer and subject because values such as "hash" and "keyid" are computed from
// those certificates. The subject therefore needs its public key beforehand, and "keyid" needs an
// issuer that already carries its subject key identifier.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (ext == nullptr) throw std::runtime_error("test CA: bad extension " + value);
  // X509_add_ext stores a copy, so the extension is still ours to free; -1 appends it after the
  // existing ones.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate with no issuer and no extensions. The caller adds those and
// signs last, because the signature covers them.
Cert new_cert(EVP_PKEY* key, const std::string& common_name, long serial) {
  Cert cert(X509_new());
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // The validity starts an hour in the past, so a small clock difference does not make a new
  // certificate "not yet valid"; it ends a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  return cert;
}

// ---- connections ----

class Connection {
 public:
  // Takes ownership of the descriptor, which the destructor closes. A null context means a plain
  // connection, and the other methods tell the two modes apart by whether ssl_ is set.
  Connection(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls != nullptr) {
      ssl_ = SSL_new(tls);
      SSL_set_fd(ssl_, fd_);
    }
  }
  ~Connection() {
    // SSL_set_fd does not hand the descriptor to the SSL object, so freeing that object leaves the
    // socket open and the close below is still needed.
    if (ssl_ != nullptr) SSL_free(ssl_);
    ::close(fd_);
  }

  // A plain connection has nothing to negotiate and passes at once. On false, serve ends the
  // connection without recording a request.
  bool handshake(const std::atomic<bool>& stop) {
    if (ssl_ == nullptr) return true;
    while (!stop) {
      const int rc = SSL_accept(ssl_);
      if (rc == 1) return true;
      const int error = SSL_get_error(ssl_, rc);
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
      wait_readable(50ms);
    }
    return false;
  }

  // Bytes read, 0 at end of stream, -1 on failure; retries while nothing has arrived.
  long read_some(char* buffer, std::size_t size, const std::atomic<bool>& stop,
                 Clock::time_point deadline) {
    while (!stop && Clock::now() < deadline) {
      // Bytes that OpenSSL has already decrypted are invisible to poll. Without the SSL_pending
      // test, the rest of a record larger than the buffer would wait for new traffic that may
      // never come.
      if (ssl_ != nullptr && SSL_pending(ssl_) == 0 && !wait_readable(50ms)) continue;
      if (ssl_ == nullptr && !wait_readable(50ms)) continue;
      if (ssl_ != nullptr) {
        const int rc = SSL_read(ssl_, buffer, static_cast<int>(size));
        if (rc > 0) return rc;
        const int error = SSL_get_error(ssl_, rc);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
        // Only a close_notify from the peer counts as a normal end of a TLS stream; other endings
        // are failures.
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
      }
      const ssize_t rc = ::recv(fd_, buffer, size, 0);
      if (rc >= 0) return rc;
      if (errno == EINTR || errno == EAGAIN) continue;
      return -1;
    }
    // Stop and deadline are reported like a failure, so callers that test for a positive count
    // leave their loops.
    return -1;
  }

  // Either mode may accept only part of the bytes, so the loop drops what was taken and sends the
  // rest. An empty view succeeds without a write.
  bool write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      long rc = 0;
      if (ssl_ != nullptr) {
        // SSL_write takes an int length; pieces of at most 1048576 bytes keep the cast in range.
        rc = SSL_write(ssl_, bytes.data(),
                       static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
        if (rc <= 0) return false;
      } else {
        // MSG_NOSIGNAL turns a write to a departed client into an error return instead of a
        // SIGPIPE that would end the test process.
        rc = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(rc));
    }
    return true;
  }

  // Sends close_notify without waiting for the peer's. It lets a TLS client tell a finished body
  // from a broken stream when no length was given.
  void shutdown_tls() {
    if (ssl_ != nullptr) SSL_shutdown(ssl_);
  }

 private:
  bool wait_readable(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    // A hangup or socket error also makes poll return a positive count, so the read that follows
    // finds out which it was. A timeout or an interrupted poll gives false, and the callers loop.
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }

  int fd_;
  SSL* ssl_ = nullptr;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

TestCa TestCa::make(const std::vector<std::string>& names) {
  Key ca_key(EVP_EC_gen("P-256"));
  Key leaf_key(EVP_EC_gen("P-256"));
  if (!ca_key || !leaf_key) throw std::runtime_error("test CA: key generation failed");

  Cert ca = new_cert(ca_key.get(), "Quorvel Test CA", 1);
  // Subject and issuer are the same name, which makes the CA self-issued.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // This must come before the leaf is built: the leaf's authority key identifier is taken from it.
  add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  X509_sign(ca.get(), ca_key.get(), EVP_sha256());

  Cert leaf = new_cert(leaf_key.get(), "localhost", 2);
  X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca.get()));
  std::string san = "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:::1";
  // Clients check the host against this list. With names {"a.test"} it ends in
  // "IP:::1,DNS:a.test"; with no names, localhost and the loopback addresses remain.
  for (const std::string& name : names) san += ",DNS:" + name;
  add_extension(leaf.get(), ca.get(), NID_subject_alt_name, san);
  add_extension(leaf.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
  add_extension(leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  add_extension(leaf.get(), ca.get(), NID_authority_key_identifier, "keyid");
  X509_sign(leaf.get(), ca_key.get(), EVP_sha256());

  return TestCa{to_pem(ca.get()), to_pem(leaf.get()), to_pem(leaf_key.get())};
}

Script& Script::send(std::string bytes) {
  // The initializers follow the field order of Step: kind, bytes, delay, hold, next_piece. A new
  // field in the middle would shift them in all the builders here.
  steps.push_back(Step{Step::Kind::Send, std::move(bytes), {}, {}, {}});
  return *this;
}
Script& Script::delay(std::chrono::milliseconds wait) {
  steps.push_back(Step{Step::Kind::Delay, {}, wait, {}, {}});
  return *this;
}
Script& Script::close() {
  steps.push_back(Step{Step::Kind::Close, {}, {}, {}, {}});
  return *this;
}
Script& Script::silence() {
  steps.push_back(Step{Step::Kind::Silence, {}, {}, {}, {}});
  return *this;
}
Script& Script::hold(std::function<void()> until) {
  steps.push_back(Step{Step::Kind::Hold, {}, {}, std::move(until), {}});
  return *this;
}

Script& Script::pieces(std::function<std::string()> next) {
  steps.push_back(Step{Step::Kind::Pieces, {}, {}, {}, std::move(next)});
  return *this;
}

// The reason phrase is the fixed word "Status", so a client that shows "Not Found" has it from its
// own table. For example, reply(200, "text") declares Content-Length: 4 and sends head and body as
// one step.
Script Script::reply(int status, std::string body, std::vector<std::string> headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& h : headers) head += h + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  Script script;
  script.send(head + body);
  return script;
}

// The script holds only the head, so the caller chains the body steps onto it.
Script Script::head(int status, std::vector<std::string> headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& h : headers) head += h + "\r\n";
  head += "Connection: close\r\n\r\n";
  Script script;
  script.send(head);
  return script;
}

std::string ReceivedRequest::request_line() const { return head.substr(0, head.find("\r\n")); }

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  std::string_view rest(head);
  // Skips the request line, so that a colon in its target cannot be taken for a header.
  rest.remove_prefix(std::min(rest.size(), rest.find("\r\n") + 2));
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && ascii_iequal(line.substr(0, colon), name)) {
      return std::string(trim(line.substr(colon + 1)));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return std::nullopt;
}

// The constructor fills handler, bind, tls, listener and end_of_life before the acceptor starts,
// and the threads then read them without a lock. The mutex guards requests, both counters and
// workers.
struct ScriptedServer::Shared {
  Handler handler;
  std::string bind;
  SSL_CTX* tls = nullptr;
  int listener = -1;
  std::atomic<bool> stop{false};
  // Bounds accepting and reading. A hold step is not subject to it.
  Clock::time_point end_of_life;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<ReceivedRequest> requests;
  std::size_t connections = 0;
  std::size_t closed = 0;
  std::vector<std::thread> workers;

  void serve(int fd);
};

void ScriptedServer::Shared::serve(int fd) {
  Connection connection(fd, tls);
  // Each way out of serve calls this once; a new return without it would leave wait_for_closed
  // waiting for its full limit.
  const auto finish = [this] {
    std::lock_guard lock(mutex);
    ++closed;
    changed.notify_all();
  };
  if (!connection.handshake(stop)) return finish();

  // The request head, then a Content-Length body.
  std::string data;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  while (head_end == std::string::npos && data.size() < kMaxRequestBytes) {
    const long n = connection.read_some(buffer, sizeof buffer, stop, end_of_life);
    if (n <= 0) return finish();
    data.append(buffer, static_cast<std::size_t>(n));
    // Searches all the data again, because the blank line may be split between two reads.
    head_end = data.find("\r\n\r\n");
  }
  if (head_end == std::string::npos) return finish();
  ReceivedRequest request;
  // The head keeps the line end of its last header, and the body starts after the blank line. In
  // "GET / HTTP/1.1\r\nA: b\r\n\r\nxy" head_end is 20, the head takes 22 bytes and the body begins
  // at 24 with "xy".
  request.head = data.substr(0, head_end + 2);
  request.body = data.substr(head_end + 4);
  std::size_t length = 0;
  if (std::optional<std::string> declared = request.header("content-length")) {
    length = std::stoul(*declared);
  }
  while (request.body.size() < length && request.body.size() < kMaxRequestBytes) {
    const long n = connection.read_some(buffer, sizeof buffer, stop, end_of_life);
    // A body cut short is still recorded and answered with what arrived.
    if (n <= 0) break;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  {
    // The request is stored before the handler runs, so a test can see it while the script is
    // still held. The lock ends here because handlers and hold steps may block.
    std::lock_guard lock(mutex);
    requests.push_back(request);
    changed.notify_all();
  }

  // Runs on this connection's worker thread, so handlers of simultaneous connections can overlap
  // and must guard what they share.
  const Script script = handler(request);
  for (const Step& step : script.steps) {
    if (stop) break;
    if (step.kind == Step::Kind::Send) {
      if (!connection.write_all(step.bytes)) break;
    } else if (step.kind == Step::Kind::Delay) {
      const auto until = Clock::now() + step.delay;
      // Sleeps in slices of at most 10 ms, so a long delay does not hold up the destructor.
      while (!stop && Clock::now() < until)
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), 10ms));
    } else if (step.kind == Step::Kind::Close) {
      return finish();  // no TLS close_notify: the stream breaks
    } else if (step.kind == Step::Kind::Hold) {
      // The stop flag cannot interrupt this call. The test has to release it before destroying the
      // server, whose destructor joins this thread.
      step.hold();
    } else if (step.kind == Step::Kind::Pieces) {
      bool sent = true;
      // An empty piece ends only this step and later steps still run, while a failed write ends
      // the script. The next piece is made before the condition is tested, so one more is
      // requested after a failed write.
      for (std::string piece = step.next_piece(); sent && !stop && !piece.empty();
           piece = step.next_piece()) {
        sent = connection.write_all(piece);
      }
      if (!sent) break;
    } else {
      // Discards whatever the client sends until it leaves, the server stops or its lifetime ends.
      // Steps after a silence are not played.
      while (connection.read_some(buffer, sizeof buffer, stop, end_of_life) > 0) {
      }
      return finish();
    }
  }
  connection.shutdown_tls();
  finish();
}

ScriptedServer::ScriptedServer(Options options, Handler handler)
    : shared_(std::make_shared<Shared>()) {
  shared_->handler = std::move(handler);
  shared_->bind = options.bind;
  shared_->end_of_life = Clock::now() + options.lifetime;
  if (options.tls != nullptr) {
    shared_->tls = SSL_CTX_new(TLS_server_method());
    BIO* cert_bio = BIO_new_mem_buf(options.tls->cert_pem.data(),
                                    static_cast<int>(options.tls->cert_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio =
        BIO_new_mem_buf(options.tls->key_pem.data(), static_cast<int>(options.tls->key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    // The context takes its own references to certificate and key, so both are freed here, and
    // nothing points into options.tls afterwards.
    SSL_CTX_use_certificate(shared_->tls, cert);
    SSL_CTX_use_PrivateKey(shared_->tls, key);
    X509_free(cert);
    EVP_PKEY_free(key);
  }

  const bool v6 = options.bind.find(':') != std::string::npos;
  sockaddr_storage address{};
  socklen_t address_length = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&address);
    a->sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, options.bind.c_str(), &a->sin6_addr) != 1)
      throw std::runtime_error("bad bind address");
    address_length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&address);
    a->sin_family = AF_INET;
    if (inet_pton(AF_INET, options.bind.c_str(), &a->sin_addr) != 1)
      throw std::runtime_error("bad bind address");
    if ((ntohl(a->sin_addr.s_addr) >> 24) != 127) throw std::runtime_error("loopback only");
    address_length = sizeof *a;
  }
  shared_->listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(shared_->listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port in the zeroed address is 0, so the system picks a free one; getsockname below reads
  // it back.
  if (::bind(shared_->listener, reinterpret_cast<sockaddr*>(&address), address_length) != 0 ||
      ::listen(shared_->listener, 128) != 0) {
    ::close(shared_->listener);
    throw std::runtime_error("scripted server: cannot listen on " + options.bind);
  }
  socklen_t length = sizeof address;
  getsockname(shared_->listener, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
             : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  // Started last, because the loop uses the fields set above. Clients may connect before it first
  // polls, since listen already queues them.
  acceptor_ = std::thread([this] { accept_loop(); });
}

void ScriptedServer::accept_loop() {
  Shared& shared = *shared_;
  while (!shared.stop && Clock::now() < shared.end_of_life) {
    pollfd p{shared.listener, POLLIN, 0};
    // The 50 ms limit is what lets the loop notice stop and the end of its lifetime when nobody
    // connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(shared.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(shared.mutex);
    ++shared.connections;
    // The worker borrows the shared state by reference, which holds because the destructor joins
    // it first. Finished threads stay in the list until then.
    shared.workers.emplace_back([&shared, fd] { shared.serve(fd); });
  }
}

ScriptedServer::~ScriptedServer() {
  shared_->stop = true;
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(shared_->mutex);
    workers.swap(shared_->workers);
  }
  // Joined without the lock, since each worker takes the mutex in finish and would otherwise
  // deadlock with this thread.
  for (std::thread& worker : workers) worker.join();
  ::close(shared_->listener);
  if (shared_->tls != nullptr) SSL_CTX_free(shared_->tls);
}

std::string ScriptedServer::url(std::string_view path) const {
  // An IPv6 address needs brackets so that its colons are not read as the port separator: "::1"
  // becomes "[::1]".
  const std::string host =
      shared_->bind.find(':') != std::string::npos ? "[" + shared_->bind + "]" : shared_->bind;
  return url_for_host(host, path);
}

// The host is inserted as given, brackets included, so a test can reach the same port under
// another name.
std::string ScriptedServer::url_for_host(std::string_view host, std::string_view path) const {
  return std::string(shared_->tls != nullptr ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> ScriptedServer::requests() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->requests;
}

// Also counts connections that never sent a full request, so zero here proves more than an empty
// request list.
std::size_t ScriptedServer::connection_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->connections;
}

bool ScriptedServer::wait_for_closed(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(shared_->mutex);
  // Recorded requests also signal this condition, so the predicate checks the count on each
  // wakeup. Returns false when the limit passes first.
  return shared_->changed.wait_for(lock, limit, [&] { return shared_->closed >= count; });
}

}  // namespace quorvel::outbound::testing
