// The outbound request guard: the URL check, the builder of every request (the guarded one with
// its host checked and pinned, and the one for a fixed address of the build), the join of a
// service path onto a base address, and the shared wording of transport failures.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "outbound/http_client.h"
#include "outbound/resolver.h"
#include "outbound/settings.h"
#include "outbound/url.h"

namespace quorvel::outbound {

inline constexpr std::string_view kUrlInvalid = "请求地址格式无效";
inline constexpr std::string_view kUrlHasCredentials = "请求地址不能包含用户名或密码";
inline constexpr std::string_view kUrlNoHost = "请求地址缺少主机名";
inline constexpr std::string_view kUrlNeedsHttps =
    "远程请求必须使用 HTTPS；HTTP 仅允许本机回环地址";
inline constexpr std::string_view kIpRefused = "不允许访问内网或保留 IP 地址";
inline constexpr std::string_view kLookupFailed = "域名解析失败: ";
inline constexpr std::string_view kLookupEmpty = "域名解析结果为空";
inline constexpr std::string_view kLookupRefused = "域名解析到内网或保留 IP 地址，已拒绝";

struct UrlCheck {
  std::optional<Url> url;
  std::string error;  // set when `url` is empty
};

// The checked URL, or the message of the first check that fails.
UrlCheck validate_remote_url(std::string_view text);

struct GuardedRequest {
  std::optional<HttpRequest> request;
  std::string error;        // set when `request` is empty
  bool lookup_cut = false;  // the host look-up outlasted the wait it was given
};

// The one way to a request for an address that a caller gave. `url` is checked as
// validate_remote_url checks it; a domain host is then looked up with the settings' resolver,
// the request refused when any answer is a refused address, and the sorted, de-duplicated
// answers pinned as the only peers; an IP host is not looked up but is the one allowed peer.
// The request trusts the settings' CA and goes through no proxy; its URL is the checked one,
// which the caller may point at another path of the same origin. The first message on failure.
GuardedRequest guarded_request(std::string_view url, const OutboundSettings& settings);

// The same, with the host look-up waited for only until `wait_until` on the settings' clock
// (resolve_within): past it, no request is made, `lookup_cut` is set and the error is the
// client's time-out text.
GuardedRequest guarded_request(std::string_view url, const OutboundSettings& settings,
                               std::chrono::steady_clock::time_point wait_until);

// A request to a fixed address of the build, never to one that a caller gave: no guard, by
// design. The system resolves the host; `proxy` (empty: none) and the settings' CA apply.
HttpRequest fixed_service_request(std::string url, std::string proxy,
                                  const OutboundSettings& settings);

// Base without its trailing slashes, one "/", path without its leading slashes, parsed.
UrlParseResult join_endpoint_url(std::string_view base, std::string_view path);

// "请求超时", "连接失败" or "请求失败", ": ", and the failure's distinct texts joined by " -> ".
std::string describe_request_error(const RequestFailure& failure);

}  // namespace quorvel::outbound
