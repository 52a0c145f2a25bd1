// Fuzz target: the WHATWG URL parser and the outbound guard's URL check on arbitrary bytes.
// Invariants: a parsed URL serialises to text that parses back to the same text; a URL that
// the guard accepts has a host, no credentials, http only to the local machine, https
// otherwise, and never a refused IP host, and its serialised form is accepted again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outbound/guard.h"

namespace {

using quorvel::outbound::UrlHost;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  quorvel::outbound::UrlParseResult parsed = quorvel::outbound::parse_url(input);
  if (parsed.url) {
    const std::string text = parsed.url->serialize();
    quorvel::outbound::UrlParseResult again = quorvel::outbound::parse_url(text);
    require(again.url.has_value());
    require(again.url->serialize() == text);
  }

  quorvel::outbound::UrlCheck check = quorvel::outbound::validate_remote_url(input);
  if (check.url) {
    const quorvel::outbound::Url& url = *check.url;
    require(url.username.empty() && url.password.empty());
    require(url.host.has_value() && url.host->kind != UrlHost::Kind::Empty);
    require(url.scheme == "https" || url.scheme == "http");
    if (url.host->is_ip()) require(!quorvel::outbound::is_private_or_reserved_ip(url.host->ip));
    if (url.scheme == "http") {
      const bool local =
          (url.host->kind == UrlHost::Kind::Domain && url.host->text == "localhost") ||
          (url.host->kind == UrlHost::Kind::Ipv4 && url.host->ip.bytes[0] == 127) ||
          (url.host->kind == UrlHost::Kind::Ipv6 && url.host->serialize() == "[::1]");
      require(local);
    }
    require(quorvel::outbound::validate_remote_url(url.serialize()).url.has_value());
  } else {
    require(!check.error.empty());
  }
  return 0;
}
