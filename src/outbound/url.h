// Absolute URLs parsed by the WHATWG URL Standard's basic parser (no base URL) and their
// serialisation. Domains go through UTS #46 (ICU) to their ASCII form; IPv4 hosts accept the
// standard's number forms (0x7f.1, 2130706433, 0177.0.0.1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outbound/ip_address.h"

namespace quorvel::outbound {

struct UrlHost {
  enum class Kind : std::uint8_t { Domain, Ipv4, Ipv6, Opaque, Empty };
  Kind kind = Kind::Empty;
  std::string text;  // Domain and Opaque: the serialised host
  IpAddress ip;      // Ipv4 and Ipv6

  bool is_ip() const { return kind == Kind::Ipv4 || kind == Kind::Ipv6; }
  // The host as serialised in the URL (IPv6 in brackets).
  std::string serialize() const;
};

struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<UrlHost> host;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  bool opaque_path = false;
  std::string opaque;             // the path when opaque_path
  std::vector<std::string> path;  // the segments otherwise
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  std::string serialize() const;
  // The explicit port, else the scheme's well-known port, else 443.
  std::uint16_t port_or_known_default() const;
};

// Why a text is not a URL.
enum class UrlError {
  None,
  EmptyHost,
  InvalidDomain,
  InvalidIdna,
  InvalidIpv4,
  InvalidIpv6,
  InvalidPort,
  NoBase
};

// The parser's own text of a failure ("invalid port number"); empty for None.
std::string_view url_error_text(UrlError kind);

struct UrlParseResult {
  std::optional<Url> url;
  UrlError kind = UrlError::None;  // why `url` is empty
  std::string error;               // the parser's own failure text when `url` is empty
};

UrlParseResult parse_url(std::string_view input);

// The standard's host parser for a special scheme (domain, IPv4 or bracketed IPv6).
std::optional<UrlHost> parse_special_host(std::string_view input);

}  // namespace quorvel::outbound
