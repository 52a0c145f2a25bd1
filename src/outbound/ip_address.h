// IP addresses and socket addresses as the outbound guard judges and orders them.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace quorvel::outbound {

struct IpAddress {
  enum class Family : std::uint8_t { V4, V6 };  // V4 orders before V6
  Family family = Family::V4;
  std::array<std::uint8_t, 16> bytes{};  // V4 uses the first four, network order

  static IpAddress v4(std::uint32_t host_order);
  static IpAddress v6(const std::array<std::uint16_t, 8>& pieces);

  std::uint32_t v4_value() const;  // V4 only
  // The IPv4 address carried in an IPv4-mapped (::ffff:a.b.c.d), IPv4-compatible (::a.b.c.d,
  // other than :: and ::1), IPv4-translated (::ffff:0:a.b.c.d), NAT64 (64:ff9b::/96 and
  // 64:ff9b:1::/48, the last 32 bits) or 6to4 (2002::/16, the next 32 bits) IPv6 address.
  std::optional<IpAddress> embedded_v4() const;

  auto operator<=>(const IpAddress&) const = default;
};

struct SocketAddress {
  IpAddress ip;
  std::uint16_t port = 0;
  // IPv4 before IPv6; within a family by the address as a big-endian number, then by port.
  auto operator<=>(const SocketAddress&) const = default;
};

// True for the addresses that must never be dialled (the guard's refused ranges).
// An IPv6 address that carries an IPv4 address is judged by that IPv4 address, since the
// kernel or a translator on the way connects to it as IPv4.
bool is_private_or_reserved_ip(const IpAddress& ip);

// Dotted-decimal IPv4, or RFC 5952 compressed lower-case IPv6 (without brackets).
std::string to_string(const IpAddress& ip);

// Strict textual forms: dotted-decimal IPv4 with four decimal parts, or IPv6 (no brackets).
std::optional<IpAddress> parse_ip_literal(std::string_view text);

// The address of a socket address structure (AF_INET or AF_INET6), or none.
std::optional<SocketAddress> from_sockaddr(const sockaddr* address);

}  // namespace quorvel::outbound
