/*
 * Turns an address given as text into a request that can connect only to peers checked beforehand.
 * The text passes the URL checks, its host is then resolved and every answer checked, and the
 * accepted addresses go into the request's route, which the HTTP client consults when it opens a
 * socket. A failure at any step ends the chain with a message and no request. Requests to fixed
 * services take a separate path that skips these checks and may use a proxy.
 */
#include "outbound/guard.h"

#include <algorithm>

#include "outbound/ascii.h"

namespace quorvel::outbound {

namespace {

bool is_local_host(const UrlHost& host) {
  if (host.kind == UrlHost::Kind::Domain) {
    if (host.text.size() != 9) return false;
    return ascii_iequal(host.text, "localhost");
  }
  // The whole 127 block counts as local for IPv4, but for IPv6 just the address whose last byte is
  // 1. The name must be exactly "localhost", in any case.
  if (host.kind == UrlHost::Kind::Ipv4) return host.ip.bytes[0] == 127;
  if (host.kind == UrlHost::Kind::Ipv6) {
    IpAddress loopback;
    loopback.family = IpAddress::Family::V6;
    loopback.bytes[15] = 1;
    return host.ip == loopback;
  }
  return false;
}

bool has_host(const Url& url) { return url.host && url.host->kind != UrlHost::Kind::Empty; }

}  // namespace

// The order of the checks decides which message the caller sees: an "http" URL with a user name
// and a remote host is refused for the credentials, not for the scheme.
UrlCheck validate_remote_url(std::string_view text) {
  UrlParseResult parsed = parse_url(text);
  if (!parsed.url) return UrlCheck{std::nullopt, std::string(kUrlInvalid)};
  Url& url = *parsed.url;
  if (!url.username.empty() || !url.password.empty()) {
    return UrlCheck{std::nullopt, std::string(kUrlHasCredentials)};
  }
  if (!has_host(url)) return UrlCheck{std::nullopt, std::string(kUrlNoHost)};
  const bool local = is_local_host(*url.host);
  if (!(url.scheme == "https" || (url.scheme == "http" && local))) {
    return UrlCheck{std::nullopt, std::string(kUrlNeedsHttps)};
  }
  // Only a host written as an IP can be judged here. The addresses of a domain are unknown until
  // resolve_and_pin_host looks them up.
  if (url.host->is_ip() && is_private_or_reserved_ip(url.host->ip)) {
    return UrlCheck{std::nullopt, std::string(kIpRefused)};
  }
  return UrlCheck{std::move(url), {}};
}

namespace {

// What the look-up hands to the route. `pin` stays empty for an IP host, which needs no name
// mapping, while `allowed_peers` is filled on every success.
struct Pinned {
  std::optional<PinnedHost> pin;
  std::vector<SocketAddress> allowed_peers;
  bool lookup_cut = false;
};

using WaitUntil = std::optional<std::chrono::steady_clock::time_point>;

// Resolves a domain host with `resolver`, refuses when any answer is a refused address, and pins
// the sorted, de-duplicated answers. An IP host is not looked up: it becomes the one allowed
// peer. With `wait_until`, the look-up is waited for until then at most. The message on failure.
std::optional<std::string> resolve_and_pin_host(Pinned& pinned, const Url& checked,
                                                const OutboundSettings& settings,
                                                WaitUntil wait_until) {
  if (!has_host(checked)) return std::string(kUrlNoHost);
  const std::uint16_t port = checked.port_or_known_default();
  if (checked.host->is_ip()) {
    pinned.pin.reset();
    pinned.allowed_peers = {SocketAddress{checked.host->ip, port}};
    return std::nullopt;
  }
  const std::string& name = checked.host->text;
  const HostResolver& resolver = settings.resolver;
  ResolveResult answer;
  if (wait_until) {
    // The time left is measured on the settings' clock and cut to whole milliseconds, so 1.9 ms
    // becomes 1 ms.
    const auto limit =
        std::chrono::duration_cast<std::chrono::milliseconds>(*wait_until - settings.now());
    std::optional<ResolveResult> answered = resolve_within(resolver, name, port, limit);
    if (!answered) {
      // The text alone reads like any other time-out of the client; this flag tells the caller
      // that the look-up was what ran out of time.
      pinned.lookup_cut = true;
      return timeout_failure().text();
    }
    answer = std::move(*answered);
  } else {
    answer = resolver ? resolver(name, port) : system_resolve(name, port);
  }
  if (answer.error) return std::string(kLookupFailed) + *answer.error;
  std::vector<SocketAddress>& addresses = answer.addresses;
  if (addresses.empty()) return std::string(kLookupEmpty);
  // std::unique drops only equal neighbours, so the sort has to come first.
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  for (const SocketAddress& address : addresses) {
    // One refused answer refuses the host, even beside acceptable ones, since the client might
    // connect to any address it is given.
    if (is_private_or_reserved_ip(address.ip)) return std::string(kLookupRefused);
  }
  // The client connects with the URL's port whatever port the resolver reported.
  std::vector<SocketAddress> allowed;
  for (const SocketAddress& address : addresses) allowed.push_back(SocketAddress{address.ip, port});
  // Setting one port can make entries equal that differed before: the same IP reported with ports
  // 0 and 443 becomes two entries with 443. Hence the second round of de-duplication.
  std::sort(allowed.begin(), allowed.end());
  allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
  // The pin takes a copy, so it must be built before `allowed` is moved away on the next line.
  pinned.pin = PinnedHost{name, port, allowed};
  pinned.allowed_peers = std::move(allowed);
  return std::nullopt;
}

}  // namespace

// The only maker of routes (a friend of Route).
struct RouteBuilder {
  static GuardedRequest guarded(std::string_view url, const OutboundSettings& settings,
                                WaitUntil wait_until) {
    UrlCheck checked = validate_remote_url(url);
    if (!checked.url) return GuardedRequest{std::nullopt, std::move(checked.error), false};
    Route route;
    route.ca_pem_ = settings.ca_pem;
    Pinned pinned;
    if (std::optional<std::string> error =
            resolve_and_pin_host(pinned, *checked.url, settings, wait_until)) {
      return GuardedRequest{std::nullopt, std::move(*error), pinned.lookup_cut};
    }
    route.pin_ = std::move(pinned.pin);
    route.allowed_peers_ = std::move(pinned.allowed_peers);
    // The route is moved into the request, so its pin, peers and CA must be in place by now.
    HttpRequest request(std::move(route));
    // The client gets the checked URL written out again, not the caller's text, so it cannot read
    // the host differently from the checks.
    request.url = checked.url->serialize();
    return GuardedRequest{std::move(request), {}, false};
  }

  static HttpRequest fixed(std::string url, std::string proxy, const OutboundSettings& settings) {
    Route route;
    // With the guard off, the client's socket callback skips the peer check and its set-up accepts
    // the proxy.
    route.guarded_ = false;
    route.proxy_ = std::move(proxy);
    route.ca_pem_ = settings.ca_pem;
    HttpRequest request(std::move(route));
    request.url = std::move(url);
    return request;
  }
};

GuardedRequest guarded_request(std::string_view url, const OutboundSettings& settings) {
  return RouteBuilder::guarded(url, settings, std::nullopt);
}

GuardedRequest guarded_request(std::string_view url, const OutboundSettings& settings,
                               std::chrono::steady_clock::time_point wait_until) {
  return RouteBuilder::guarded(url, settings, wait_until);
}

HttpRequest fixed_service_request(std::string url, std::string proxy,
                                  const OutboundSettings& settings) {
  return RouteBuilder::fixed(std::move(url), std::move(proxy), settings);
}

// "a//" and "/b" join to "a/b"; an empty path leaves "a/". The result is parsed only, not checked
// as validate_remote_url does.
UrlParseResult join_endpoint_url(std::string_view base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string joined(base);
  joined += '/';
  joined += path;
  return parse_url(joined);
}

std::string describe_request_error(const RequestFailure& failure) {
  std::string_view category = "请求失败";
  if (failure.kind == OutboundError::Timeout) {
    category = "请求超时";
  } else if (failure.kind == OutboundError::Connect || failure.kind == OutboundError::Resources) {
    category = "连接失败";
  }
  // The views point into `failure.chain`, which outlives them here. Repeats are dropped wherever
  // they stand, and the first place is kept: a, b, a gives "a -> b".
  std::vector<std::string_view> distinct;
  for (const std::string& text : failure.chain) {
    if (std::find(distinct.begin(), distinct.end(), text) == distinct.end())
      distinct.push_back(text);
  }
  std::string out(category);
  out += ": ";
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    if (i != 0) out += " -> ";
    out += distinct[i];
  }
  return out;
}

}  // namespace quorvel::outbound
