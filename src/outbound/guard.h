// The outbound request guard: the URL check, the host check with address pinning, the join of a
// service path onto a base address, and the shared wording of transport failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "outbound/http_client.h"
#include "outbound/resolver.h"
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

// Resolves a domain host with `resolver`, refuses the request when any answer is a refused
// address, and pins the sorted, de-duplicated answers into `request`. An IP host is not looked
// up: it becomes the one allowed peer. The message on failure.
std::optional<std::string> resolve_and_pin_host(HttpRequest& request, const Url& checked,
                                                const HostResolver& resolver);

// Base without its trailing slashes, one "/", path without its leading slashes, parsed.
UrlParseResult join_endpoint_url(std::string_view base, std::string_view path);

// "请求超时", "连接失败" or "请求失败", ": ", and the failure's distinct texts joined by " -> ".
std::string describe_request_error(const RequestFailure& failure);

}  // namespace quorvel::outbound
