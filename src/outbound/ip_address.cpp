/*
 * Builds, parses, prints and classifies IP addresses, all on the network-order byte array of
 * IpAddress. Parsing and the socket address conversion fill those bytes; the refusal check then
 * goes by family. An IPv4 address is compared with a table of refused networks, while an IPv6
 * address is first searched for a carried IPv4 address and meets the IPv6 ranges only when there
 * is none. IPv4 values fill four bytes and leave the other twelve zero, which the defaulted
 * comparison needs for equal addresses to compare equal.
 */
#include "outbound/ip_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace quorvel::outbound {

IpAddress IpAddress::v4(std::uint32_t host_order) {
  IpAddress ip;
  ip.family = Family::V4;
  // The top byte goes first: 0x7F000001 is stored as 7F 00 00 01.
  for (int i = 0; i < 4; ++i) ip.bytes[i] = static_cast<std::uint8_t>(host_order >> (24 - 8 * i));
  return ip;
}

IpAddress IpAddress::v6(const std::array<std::uint16_t, 8>& pieces) {
  IpAddress ip;
  ip.family = Family::V6;
  for (int i = 0; i < 8; ++i) {
    ip.bytes[2 * i] = static_cast<std::uint8_t>(pieces[i] >> 8);
    ip.bytes[2 * i + 1] = static_cast<std::uint8_t>(pieces[i]);
  }
  return ip;
}

std::uint32_t IpAddress::v4_value() const {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

namespace {

IpAddress v4_from(const std::uint8_t* four) {
  IpAddress v4;
  std::memcpy(v4.bytes.data(), four, 4);
  return v4;
}

bool all_zero(const std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<IpAddress> IpAddress::embedded_v4() const {
  if (family != Family::V6) return std::nullopt;
  const std::uint8_t* b = bytes.data();
  // The IPv4 address follows the prefix directly: 2002:7f00:1:: gives 127.0.0.1.
  if (b[0] == 0x20 && b[1] == 0x02) return v4_from(b + 2);  // 2002::/16, 6to4
  const bool nat64 = b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B;
  if (nat64 && all_zero(b + 4, 8)) return v4_from(b + 12);            // 64:ff9b::/96
  // Bytes 6 to 11 are not looked at, so an address anywhere in this /48 yields its last 32 bits.
  if (nat64 && b[4] == 0x00 && b[5] == 0x01) return v4_from(b + 12);  // 64:ff9b:1::/48
  if (!all_zero(b, 8)) return std::nullopt;
  const bool translated = b[8] == 0xFF && b[9] == 0xFF && b[10] == 0 && b[11] == 0;
  if (translated) return v4_from(b + 12);  // ::ffff:0:a.b.c.d
  if (b[8] != 0 || b[9] != 0) return std::nullopt;
  const bool mapped = b[10] == 0xFF && b[11] == 0xFF;
  const bool compatible = b[10] == 0 && b[11] == 0;
  if (!mapped && !compatible) return std::nullopt;
  IpAddress v4 = v4_from(b + 12);
  if (compatible && v4.v4_value() <= 1) return std::nullopt;  // :: and ::1 are IPv6 proper
  return v4;
}

namespace {

bool in_v4_range(std::uint32_t address, std::uint32_t network, int prefix) {
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

// The network is in host order and must have its bits below the prefix clear, or the masked
// comparison could not match.
struct V4Range {
  std::uint32_t network;
  int prefix;
};

// Unspecified, private, shared, link-local, protocol-assignment, benchmarking, multicast and
// reserved (which holds the broadcast address). Loopback, 127.0.0.0/8, stays reachable.
constexpr V4Range kRefusedV4[] = {
    {0x00000000u, 8},  {0x0A000000u, 8},  {0x64400000u, 10}, {0xA9FE0000u, 16}, {0xAC100000u, 12},
    {0xC0000000u, 24}, {0xC0A80000u, 16}, {0xC6120000u, 15}, {0xE0000000u, 4},  {0xF0000000u, 4},
};

bool is_refused_v4(std::uint32_t a) {
  for (const V4Range& range : kRefusedV4) {
    if (in_v4_range(a, range.network, range.prefix)) return true;
  }
  return false;
}

// Expects an address without a carried IPv4 address, since the caller has judged those already.
// The masks keep only the prefix bits: 0xC0 on the second byte makes fe80 to febf link-local and
// fec0 to feff site-local.
bool is_refused_v6(const std::array<std::uint8_t, 16>& b) {
  const bool unspecified = all_zero(b.data(), 16);
  const bool discard = b[0] == 0x01 && all_zero(b.data() + 1, 7);                    // 100::/64
  const bool teredo = b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x00;  // 2001::/32
  return unspecified || discard || teredo || b[0] == 0xFF ||  // ff00::/8 multicast
         (b[0] & 0xFE) == 0xFC ||                             // fc00::/7 unique local
         (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) ||           // fe80::/10 link-local
         (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0);             // fec0::/10 site-local
}

}  // namespace

bool is_private_or_reserved_ip(const IpAddress& ip) {
  if (ip.family == IpAddress::Family::V4) return is_refused_v4(ip.v4_value());
  if (std::optional<IpAddress> v4 = ip.embedded_v4()) return is_refused_v4(v4->v4_value());
  return is_refused_v6(ip.bytes);
}

std::string to_string(const IpAddress& ip) {
  char text[INET6_ADDRSTRLEN] = {};
  const int family = ip.family == IpAddress::Family::V4 ? AF_INET : AF_INET6;
  if (inet_ntop(family, ip.bytes.data(), text, sizeof text) == nullptr) return {};
  return text;
}

std::optional<IpAddress> parse_ip_literal(std::string_view text) {
  // INET6_ADDRSTRLEN counts the terminating null, so text of that length or more cannot be an
  // address. The copy below supplies the null that inet_pton needs and a string_view does not
  // promise.
  if (text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  const std::string copy(text);
  IpAddress ip;
  if (inet_pton(AF_INET, copy.c_str(), ip.bytes.data()) == 1) return ip;
  ip.family = IpAddress::Family::V6;
  if (inet_pton(AF_INET6, copy.c_str(), ip.bytes.data()) == 1) return ip;
  return std::nullopt;
}

// The caller must pass a structure complete for its family, as no length is checked. Copying it
// out avoids alignment and aliasing trouble with the generic pointer; the port is turned to host
// order.
std::optional<SocketAddress> from_sockaddr(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  SocketAddress out;
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, address, sizeof v4);
    std::memcpy(out.ip.bytes.data(), &v4.sin_addr, 4);
    out.port = ntohs(v4.sin_port);
    return out;
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    out.ip.family = IpAddress::Family::V6;
    std::memcpy(out.ip.bytes.data(), &v6.sin6_addr, 16);
    out.port = ntohs(v6.sin6_port);
    return out;
  }
  return std::nullopt;
}

}  // namespace quorvel::outbound
