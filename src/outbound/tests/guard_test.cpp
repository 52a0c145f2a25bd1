// The outbound guard: URL parsing, the URL check, address classification, the request builders
// with host pinning, the endpoint join, the failure wording and the peer rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outbound/guard.h"

namespace quorvel::outbound {
namespace {

struct ParseCase {
  const char* input;
  const char* serialized;  // nullptr: the parse fails
};

class UrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, SerializesOrFails) {
  const ParseCase& c = GetParam();
  UrlParseResult result = parse_url(c.input);
  if (c.serialized == nullptr) {
    EXPECT_FALSE(result.url) << c.input << " parsed as " << result.url->serialize();
    EXPECT_FALSE(result.error.empty());
  } else {
    ASSERT_TRUE(result.url) << c.input << ": " << result.error;
    EXPECT_EQ(result.url->serialize(), c.serialized) << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Whatwg, UrlParse,
    ::testing::Values(
        ParseCase{"HTTPS://EXAMPLE.com", "https://example.com/"},
        ParseCase{"https://0x7f.1/", "https://127.0.0.1/"},
        ParseCase{"http://2130706433/", "http://127.0.0.1/"},
        ParseCase{"https://0177.0.0.1/", "https://127.0.0.1/"},
        ParseCase{"https://127.1/", "https://127.0.0.1/"},
        ParseCase{"https://127.0.0.1./", "https://127.0.0.1/"},
        ParseCase{"https://%31%32%37.0.0.1/", "https://127.0.0.1/"},
        ParseCase{"https://"
                  "\xEF\xBD\x85\xEF\xBD\x98\xEF\xBD\x81\xEF\xBD\x8D\xEF\xBD\x90\xEF\xBD\x8C\xEF\xBD"
                  "\x85.com/",
                  "https://example.com/"},
        ParseCase{"https://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "https://127.0.0.1/"},
        ParseCase{"https://b\xC3\xBC"
                  "cher.de/",
                  "https://xn--bcher-kva.de/"},
        ParseCase{"https://B%C3%9Ccher.de/", "https://xn--bcher-kva.de/"},
        ParseCase{"https://[0:0:0:0:0:0:0:1]/", "https://[::1]/"},
        ParseCase{"https://[::ffff:10.0.0.1]/", "https://[::ffff:a00:1]/"},
        ParseCase{"https://[2001:DB8:0:0:1:0:0:1]:8443/", "https://[2001:db8::1:0:0:1]:8443/"},
        ParseCase{"https://example.com:443/", "https://example.com/"},
        ParseCase{"http://example.com:80", "http://example.com/"},
        ParseCase{"https://example.com:0443/", "https://example.com/"},
        ParseCase{"https://example.com:8443/a/../b/./c?q=1 2#f g",
                  "https://example.com:8443/b/c?q=1%202#f%20g"},
        ParseCase{"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
        ParseCase{"https:example.com/x", "https://example.com/x"},
        ParseCase{" \thttps://exa\nmple.com/ ", "https://example.com/"},
        ParseCase{"https://example.com/%2e%2E/x/%2E", "https://example.com/x/"},
        ParseCase{"https://example.com/\xE4\xB8\xAD?\xE4\xB8\xAD",
                  "https://example.com/%E4%B8%AD?%E4%B8%AD"},
        ParseCase{"https://example.com/a'b?c'd", "https://example.com/a'b?c%27d"},
        ParseCase{"https://a..b/", "https://a..b/"},
        ParseCase{"https://user:pw@host/", "https://user:pw@host/"},
        ParseCase{"https://a@b@host/", "https://a%40b@host/"},
        ParseCase{"mailto:someone@example.com", "mailto:someone@example.com"},
        ParseCase{"foo://host/p?q", "foo://host/p?q"},
        ParseCase{"file:///etc/passwd", "file:///etc/passwd"}, ParseCase{"https://", nullptr},
        ParseCase{"https://exa mple.com/", nullptr}, ParseCase{"https://exa%20mple.com/", nullptr},
        ParseCase{"https://ex%00ample/", nullptr}, ParseCase{"https://[::1/", nullptr},
        ParseCase{"https://[::1::2]/", nullptr}, ParseCase{"https://[1:2:3:4:5:6:7:8:9]/", nullptr},
        ParseCase{"https://1.2.3.4.5/", nullptr}, ParseCase{"https://256.256.256.256/", nullptr},
        ParseCase{"https://4294967296/", nullptr}, ParseCase{"https://0x100000000/", nullptr},
        ParseCase{"https://1.0x/", "https://1.0.0.0/"},
        ParseCase{"https://example.com:65536/", nullptr},
        ParseCase{"https://example.com:12a/", nullptr}, ParseCase{"https://user@/", nullptr},
        ParseCase{"https://\xE2\x80\x8D.com/", nullptr}, ParseCase{"not a url", nullptr},
        ParseCase{"", nullptr}, ParseCase{"//example.com/", nullptr},
        ParseCase{"\xFF\xFE://x", nullptr}));

struct FailureCase {
  const char* input;
  UrlError kind;
};

// Each kind of failure, with the parser's text of it beside it.
TEST(UrlParse, NamesWhyItFails) {
  const FailureCase cases[] = {
      {"https://", UrlError::EmptyHost},
      {"https://user@/", UrlError::EmptyHost},
      {"https://exa mple.com/", UrlError::InvalidDomain},
      {"https://\xE2\x80\x8D.com/", UrlError::InvalidIdna},
      {"https://1.2.3.4.5/", UrlError::InvalidIpv4},
      {"https://256.256.256.256/", UrlError::InvalidIpv4},
      {"https://[::1/", UrlError::InvalidIpv6},
      {"https://example.com:65536/", UrlError::InvalidPort},
      {"https://example.com:12a/", UrlError::InvalidPort},
      {"not a url", UrlError::NoBase},
      {"", UrlError::NoBase},
  };
  for (const FailureCase& c : cases) {
    UrlParseResult result = parse_url(c.input);
    EXPECT_FALSE(result.url) << c.input;
    EXPECT_EQ(result.kind, c.kind) << c.input;
    EXPECT_EQ(result.error, url_error_text(c.kind)) << c.input;
    EXPECT_FALSE(result.error.empty()) << c.input;
  }
  UrlParseResult fine = parse_url("https://example.com/");
  EXPECT_EQ(fine.kind, UrlError::None);
  EXPECT_TRUE(fine.error.empty());
}

struct CheckCase {
  const char* url;
  std::string_view error;  // empty: accepted
};

class UrlCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UrlCheckTable, AcceptsOrRefusesWithTheStepsMessage) {
  const CheckCase& c = GetParam();
  UrlCheck check = validate_remote_url(c.url);
  if (c.error.empty()) {
    EXPECT_TRUE(check.url) << c.url << ": " << check.error;
  } else {
    EXPECT_FALSE(check.url) << c.url;
    EXPECT_EQ(check.error, c.error) << c.url;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Guard, UrlCheckTable,
    ::testing::Values(
        CheckCase{"http://localhost/", ""}, CheckCase{"http://LocalHost:8080/x", ""},
        CheckCase{"http://localhost./", kUrlNeedsHttps},
        CheckCase{"http://localhost.localdomain/", kUrlNeedsHttps},
        CheckCase{"http://127.0.0.1/", ""}, CheckCase{"http://127.255.1.2:99/v1", ""},
        CheckCase{"http://0x7f.1/", ""}, CheckCase{"http://2130706433:11434/", ""},
        CheckCase{"http://[::1]/", ""}, CheckCase{"https://[::1]:8443/", ""},
        CheckCase{"http://[::ffff:127.0.0.1]/", kUrlNeedsHttps},
        CheckCase{"https://127.0.0.1/", ""}, CheckCase{"https://example.com/v1/chat", ""},
        CheckCase{"https://[fe80::1]/", kIpRefused}, CheckCase{"https://[fc00::1]/", kIpRefused},
        CheckCase{"https://[fd12:3456::1]/", kIpRefused},
        CheckCase{"https://[ff02::1]/", kIpRefused}, CheckCase{"https://[::]/", kIpRefused},
        CheckCase{"http://192.168.1.1/", kUrlNeedsHttps},
        CheckCase{"https://192.168.1.1/", kIpRefused}, CheckCase{"https://0.0.0.0/", kIpRefused},
        CheckCase{"https://0/", kIpRefused}, CheckCase{"https://255.255.255.255/", kIpRefused},
        CheckCase{"https://10.0.0.1/", kIpRefused}, CheckCase{"https://012.0.0.1/", kIpRefused},
        CheckCase{"https://%31%30.0.0.1/", kIpRefused},
        CheckCase{"https://\xEF\xBC\x91\xEF\xBC\x90.0.0.1/", kIpRefused},
        CheckCase{"https://172.16.5.4/", kIpRefused}, CheckCase{"https://172.32.0.1/", ""},
        CheckCase{"https://169.254.169.254/latest", kIpRefused},
        CheckCase{"https://0xA9.0xFE.0xA9.0xFE/", kIpRefused},
        CheckCase{"https://2852039166/", kIpRefused}, CheckCase{"https://224.0.0.1/", kIpRefused},
        CheckCase{"https://[::ffff:10.0.0.1]/", kIpRefused},
        CheckCase{"https://[::ffff:169.254.169.254]/", kIpRefused},
        CheckCase{"https://[::10.0.0.1]/", kIpRefused},
        CheckCase{"https://[::ffff:a9fe:a9fe]/", kIpRefused},
        CheckCase{"https://[::ffff:8.8.8.8]/", ""},
        CheckCase{"https://[64:ff9b::a9fe:a9fe]/", kIpRefused},
        CheckCase{"https://100.100.100.200/", kIpRefused},
        CheckCase{"https://[2002:a9fe:a9fe::]/", kIpRefused},
        CheckCase{"ftp://example.com/", kUrlNeedsHttps},
        CheckCase{"ws://localhost/", kUrlNeedsHttps},
        CheckCase{"https://user@example.com/", kUrlHasCredentials},
        CheckCase{"https://:pw@example.com/", kUrlHasCredentials},
        CheckCase{"ftp://user:pw@10.0.0.1/", kUrlHasCredentials},
        CheckCase{"mailto:someone@example.com", kUrlNoHost},
        CheckCase{"javascript:alert(1)", kUrlNoHost}, CheckCase{"file:///etc/passwd", kUrlNoHost},
        CheckCase{"not a url", kUrlInvalid}, CheckCase{"", kUrlInvalid},
        CheckCase{"https://", kUrlInvalid}, CheckCase{"https://exa%20mple.com/", kUrlInvalid},
        CheckCase{"/v1/chat/completions", kUrlInvalid}));

struct IpCase {
  const char* address;
  bool refused;
};

class IpTable : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpTable, ClassifiesByTheRefusedRanges) {
  std::optional<IpAddress> ip = parse_ip_literal(GetParam().address);
  ASSERT_TRUE(ip) << GetParam().address;
  EXPECT_EQ(is_private_or_reserved_ip(*ip), GetParam().refused) << GetParam().address;
}

// Each refused range with both of its edges and the addresses just outside them.
INSTANTIATE_TEST_SUITE_P(
    Ranges, IpTable,
    ::testing::Values(
        // IPv4
        IpCase{"0.0.0.0", true}, IpCase{"0.255.255.255", true}, IpCase{"1.0.0.0", false},
        IpCase{"9.255.255.255", false}, IpCase{"10.0.0.0", true}, IpCase{"10.255.255.255", true},
        IpCase{"11.0.0.0", false}, IpCase{"100.63.255.255", false}, IpCase{"100.64.0.0", true},
        IpCase{"100.100.100.200", true}, IpCase{"100.127.255.255", true},
        IpCase{"100.128.0.0", false}, IpCase{"126.255.255.255", false}, IpCase{"127.0.0.0", false},
        IpCase{"127.0.0.1", false}, IpCase{"127.255.255.255", false}, IpCase{"128.0.0.0", false},
        IpCase{"169.253.255.255", false}, IpCase{"169.254.0.0", true},
        IpCase{"169.254.255.255", true}, IpCase{"169.255.0.0", false},
        IpCase{"172.15.255.255", false}, IpCase{"172.16.0.0", true}, IpCase{"172.31.255.255", true},
        IpCase{"172.32.0.0", false}, IpCase{"191.255.255.255", false}, IpCase{"192.0.0.0", true},
        IpCase{"192.0.0.255", true}, IpCase{"192.0.1.0", false}, IpCase{"192.167.255.255", false},
        IpCase{"192.168.0.0", true}, IpCase{"192.168.255.255", true}, IpCase{"192.169.0.0", false},
        IpCase{"198.17.255.255", false}, IpCase{"198.18.0.0", true}, IpCase{"198.19.255.255", true},
        IpCase{"198.20.0.0", false}, IpCase{"223.255.255.255", false}, IpCase{"224.0.0.0", true},
        IpCase{"239.255.255.255", true}, IpCase{"240.0.0.0", true}, IpCase{"255.255.255.254", true},
        IpCase{"255.255.255.255", true}, IpCase{"8.8.8.8", false},
        // IPv6
        IpCase{"::", true}, IpCase{"::1", false}, IpCase{"::2", true}, IpCase{"ff00::", true},
        IpCase{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        IpCase{"fbff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false}, IpCase{"fc00::", true},
        IpCase{"fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true}, IpCase{"fe00::", false},
        IpCase{"fe7f:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false}, IpCase{"fe80::", true},
        IpCase{"febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true}, IpCase{"fec0::", true},
        IpCase{"feff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        IpCase{"ff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false}, IpCase{"100::", true},
        IpCase{"100::ffff:ffff:ffff:ffff", true}, IpCase{"100:0:0:1::", false},
        IpCase{"2000:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false}, IpCase{"2001::", true},
        IpCase{"2001:0:ffff:ffff:ffff:ffff:ffff:ffff", true}, IpCase{"2001:1::", false},
        IpCase{"2001:db8::1", false}, IpCase{"2606:4700::1111", false},
        // IPv6 judged by the IPv4 address it carries
        IpCase{"::ffff:10.0.0.1", true}, IpCase{"::ffff:169.254.169.254", true},
        IpCase{"::ffff:127.0.0.1", false}, IpCase{"::ffff:0.0.0.0", true},
        IpCase{"::ffff:100.64.0.1", true}, IpCase{"::ffff:8.8.8.8", false},
        IpCase{"::10.0.0.1", true}, IpCase{"::8.8.8.8", false}, IpCase{"::ffff:0:a9fe:a9fe", true},
        IpCase{"::ffff:0:808:808", false}, IpCase{"::ffff:1:a9fe:a9fe", false},
        IpCase{"64:ff9b::a9fe:a9fe", true}, IpCase{"64:ff9b::c0a8:1", true},
        IpCase{"64:ff9b::808:808", false}, IpCase{"64:ff9b::7f00:1", false},
        IpCase{"64:ff9b:0:0:1::a00:1", false}, IpCase{"64:ff9b:1::a9fe:a9fe", true},
        IpCase{"64:ff9b:1:ffff:ffff:ffff:a00:1", true}, IpCase{"64:ff9b:1::808:808", false},
        IpCase{"64:ff9b:2::a00:1", false}, IpCase{"2002:a00:1::", true},
        IpCase{"2002:a9fe:a9fe:ffff::1", true}, IpCase{"2002:6440:1::", true},
        IpCase{"2002:808:808::", false}, IpCase{"2003::a00:1", false},
        IpCase{"1::ffff:10.0.0.1", false}));

SocketAddress sa(const char* ip, std::uint16_t port) {
  return SocketAddress{*parse_ip_literal(ip), port};
}

struct RecordingResolver {
  ResolveResult answer;
  std::vector<std::pair<std::string, std::uint16_t>> calls;
  HostResolver fn() {
    return [this](const std::string& host, std::uint16_t port) {
      calls.emplace_back(host, port);
      return answer;
    };
  }
};

Url checked(const char* text) {
  UrlCheck check = validate_remote_url(text);
  EXPECT_TRUE(check.url) << text << ": " << check.error;
  return *check.url;
}

GuardedRequest guard(std::string_view url, RecordingResolver& resolver,
                     const std::string& ca = {}) {
  OutboundSettings settings;
  settings.resolver = resolver.fn();
  settings.ca_pem = ca;
  return guarded_request(url, settings);
}

TEST(ResolveAndPin, PinsSortedUniqueAddressesWithTheUrlsPort) {
  RecordingResolver resolver;
  resolver.answer.addresses = {sa("2001:db8::2", 443), sa("93.184.216.34", 443),
                               sa("2001:db8::1", 443), sa("93.184.216.34", 443),
                               sa("1.2.3.4", 443)};
  GuardedRequest guarded = guard("https://api.example.com/v1", resolver);
  ASSERT_TRUE(guarded.request) << guarded.error;
  ASSERT_EQ(resolver.calls.size(), 1u);
  EXPECT_EQ(resolver.calls[0], std::make_pair(std::string("api.example.com"), std::uint16_t{443}));
  const Route& route = guarded.request->route;
  EXPECT_TRUE(route.guarded());
  ASSERT_TRUE(route.pin());
  EXPECT_EQ(route.pin()->host, "api.example.com");
  EXPECT_EQ(route.pin()->port, 443);
  const std::vector<SocketAddress> expected = {sa("1.2.3.4", 443), sa("93.184.216.34", 443),
                                               sa("2001:db8::1", 443), sa("2001:db8::2", 443)};
  EXPECT_EQ(route.pin()->addresses, expected);
  EXPECT_EQ(route.allowed_peers(), expected);
}

TEST(ResolveAndPin, LooksUpWithTheExplicitOrTheSchemesPort) {
  for (auto [url, port] : {std::pair{"https://a.example/", 443}, std::pair{"http://localhost/", 80},
                           std::pair{"https://a.example:8443/", 8443}}) {
    RecordingResolver resolver;
    resolver.answer.addresses = {sa("127.0.0.1", 1)};
    GuardedRequest guarded = guard(url, resolver);
    ASSERT_TRUE(guarded.request) << url << ": " << guarded.error;
    EXPECT_EQ(resolver.calls.at(0).second, port) << url;
    EXPECT_EQ(guarded.request->route.pin()->addresses.at(0).port, port) << url;
  }
}

TEST(ResolveAndPin, RefusesWhenAnyAnswerIsRefused) {
  struct Case {
    std::vector<SocketAddress> answer;
    std::optional<std::string> error;
    std::optional<std::string_view> message;
  };
  const Case cases[] = {
      {{sa("93.184.216.34", 443), sa("10.0.0.5", 443)}, std::nullopt, kLookupRefused},
      {{sa("2001:db8::1", 443), sa("fe80::1", 443)}, std::nullopt, kLookupRefused},
      {{sa("::ffff:10.0.0.1", 443)}, std::nullopt, kLookupRefused},
      {{sa("::ffff:169.254.169.254", 443)}, std::nullopt, kLookupRefused},
      {{sa("93.184.216.34", 443), sa("64:ff9b::a9fe:a9fe", 443)}, std::nullopt, kLookupRefused},
      {{sa("100.100.100.200", 443)}, std::nullopt, kLookupRefused},
      {{}, std::nullopt, kLookupEmpty},
  };
  for (const Case& c : cases) {
    RecordingResolver resolver;
    resolver.answer.addresses = c.answer;
    GuardedRequest guarded = guard("https://a.example/", resolver);
    EXPECT_FALSE(guarded.request);
    EXPECT_EQ(guarded.error, *c.message);
  }
  RecordingResolver failing;
  failing.answer.error = "Name or service not known";
  GuardedRequest guarded = guard("https://a.example/", failing);
  EXPECT_FALSE(guarded.request);
  EXPECT_EQ(guarded.error, "域名解析失败: Name or service not known");
}

TEST(ResolveAndPin, AnIpHostIsNeverLookedUp) {
  for (const char* url : {"https://[::1]:9443/", "http://127.0.0.1:8080/", "https://8.8.8.8/"}) {
    RecordingResolver resolver;
    const Url u = checked(url);
    GuardedRequest guarded = guard(url, resolver);
    ASSERT_TRUE(guarded.request) << url << ": " << guarded.error;
    EXPECT_TRUE(resolver.calls.empty()) << url;
    const Route& route = guarded.request->route;
    EXPECT_FALSE(route.pin()) << url;
    ASSERT_EQ(route.allowed_peers().size(), 1u);
    EXPECT_EQ(route.allowed_peers()[0], (SocketAddress{u.host->ip, u.port_or_known_default()}));
  }
}

// An address that the URL check refuses is never looked up and gives the check's message.
TEST(GuardedRequest, RefusesWhatTheUrlCheckRefusesBeforeAnyLookUp) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"not a url", kUrlInvalid},
      {"https://user:secret@a.example/", kUrlHasCredentials},
      {"http://a.example/", kUrlNeedsHttps},
      {"https://10.0.0.1/", kIpRefused},
      {"https://[fe80::1]/", kIpRefused},
  };
  for (const auto& [url, message] : cases) {
    RecordingResolver resolver;
    resolver.answer.addresses = {sa("93.184.216.34", 443)};
    GuardedRequest guarded = guard(url, resolver);
    EXPECT_FALSE(guarded.request) << url;
    EXPECT_EQ(guarded.error, message) << url;
    EXPECT_TRUE(resolver.calls.empty()) << url;
  }
}

// The request is the checked URL's, trusts the settings' CA and never goes through a proxy.
TEST(GuardedRequest, CarriesTheCheckedUrlAndTheSettingsCa) {
  RecordingResolver resolver;
  resolver.answer.addresses = {sa("93.184.216.34", 443)};
  GuardedRequest guarded = guard("HTTPS://API.Example.com:443/v1/../chat", resolver, "PEM");
  ASSERT_TRUE(guarded.request) << guarded.error;
  EXPECT_EQ(guarded.request->url, "https://api.example.com/chat");
  EXPECT_EQ(guarded.request->route.ca_pem(), "PEM");
  EXPECT_TRUE(guarded.request->route.proxy().empty());
  EXPECT_TRUE(guarded.request->route.guarded());
}

TEST(JoinEndpoint, ExactlyOneSlashBetweenBaseAndPath) {
  const std::pair<const char*, const char*> cases[][2] = {
      {{"https://api.example.com//", "//images/generations"},
       {"https://api.example.com/images/generations", nullptr}},
      {{"https://api.example.com/v1/", "images/edits"},
       {"https://api.example.com/v1/images/edits", nullptr}},
      {{"https://api.example.com/", "images/generations"},
       {"https://api.example.com/images/generations", nullptr}},
      {{"https://api.example.com/v1", "/api/payments/orders/ab_1"},
       {"https://api.example.com/v1/api/payments/orders/ab_1", nullptr}},
  };
  for (const auto& c : cases) {
    UrlParseResult joined = join_endpoint_url(c[0].first, c[0].second);
    ASSERT_TRUE(joined.url) << c[0].first;
    EXPECT_EQ(joined.url->serialize(), c[1].first);
  }
  UrlParseResult bad = join_endpoint_url("https://exa mple.com", "x");
  EXPECT_FALSE(bad.url);
  EXPECT_EQ(bad.error, "invalid domain character");
}

TEST(DescribeRequestError, CategoryThenDistinctChainTexts) {
  struct Case {
    OutboundError kind;
    std::vector<std::string> chain;
    const char* message;
  };
  const Case cases[] = {
      {OutboundError::Timeout,
       {"error sending request", "Timeout was reached", "Timeout was reached"},
       "请求超时: error sending request -> Timeout was reached"},
      {OutboundError::Connect,
       {"error sending request", "Couldn't connect to server", "refused"},
       "连接失败: error sending request -> Couldn't connect to server -> refused"},
      {OutboundError::Transfer,
       {"error reading response body", "a", "b", "a"},
       "请求失败: error reading response body -> a -> b"},
      {OutboundError::Setup, {"x"}, "请求失败: x"},
  };
  for (const Case& c : cases) {
    RequestFailure failure;
    failure.kind = c.kind;
    failure.chain = c.chain;
    EXPECT_EQ(describe_request_error(failure), c.message);
  }
}

TEST(CheckPeer, OnlyCheckedAddressesThatAreNotRefused) {
  const std::vector<SocketAddress> allowed = {sa("127.0.0.2", 8080), sa("::1", 8080),
                                              sa("10.0.0.1", 8080)};
  EXPECT_TRUE(check_peer(sa("127.0.0.2", 8080), allowed));
  EXPECT_TRUE(check_peer(sa("::1", 8080), allowed));
  EXPECT_FALSE(check_peer(sa("127.0.0.2", 8081), allowed));
  EXPECT_FALSE(check_peer(sa("127.0.0.1", 8080), allowed));
  EXPECT_FALSE(check_peer(sa("::ffff:127.0.0.2", 8080), allowed));
  EXPECT_FALSE(check_peer(sa("10.0.0.1", 8080), allowed));  // refused even when listed
  EXPECT_FALSE(check_peer(sa("127.0.0.2", 8080), {}));
}

}  // namespace
}  // namespace quorvel::outbound
