#include "outbound/service_commands.h"

#include <chrono>
#include <limits>

#include "commands/json_write.h"
#include "commands/key_commands.h"
#include "credentials/entry.h"
#include "outbound/guard.h"
#include "outbound/http_status.h"
#include "outbound/json_canonical.h"
#include "outbound/system_proxy.h"
#include "outbound/text_decode.h"

#ifndef QUORVEL_WEREAD_GATEWAY
#error "QUORVEL_WEREAD_GATEWAY (the gateway's origin) is a build setting"
#endif

namespace quorvel::outbound {

namespace {

using commands::Answer;
using commands::CommandArgs;
using commands::CommandContext;
using commands::JsonValue;
using commands::ReadError;
using namespace std::chrono_literals;

constexpr std::string_view kWereadApis[] = {"/review/list/mine", "/book/bookmarklist",
                                            "/user/notebooks"};
constexpr std::string_view kSkillVersion = "1.0.4";
constexpr auto kWereadConnect = std::chrono::milliseconds(15s);
constexpr auto kWereadTotal = std::chrono::milliseconds(45s);
constexpr auto kPaymentConnect = std::chrono::milliseconds(15s);
constexpr auto kPaymentTotal = std::chrono::milliseconds(30s);
constexpr std::size_t kExcerpt = 300;
constexpr std::size_t kMaxReplyBytes = std::size_t{32} * 1024 * 1024;

std::string fetch_error(const WholeResult& result) {
  return request_failure_message(*result.failure);
}

void add_string_member(JsonValue& object, std::string key, std::string value) {
  JsonValue text;
  text.kind = JsonValue::Kind::String;
  text.text = std::move(value);
  object.members.push_back(commands::JsonMember{std::move(key), std::move(text)});
}

// A non-zero integer `errcode` (fitting a signed 64-bit integer) in decimal, or none.
std::optional<std::string> error_code(const JsonValue& reply) {
  const JsonValue* code = commands::find_last_member(reply, "errcode");
  if (code == nullptr) return std::nullopt;
  if (code->kind == JsonValue::Kind::Signed && code->signed_value != 0) {
    return std::to_string(code->signed_value);
  }
  if (code->kind == JsonValue::Kind::Unsigned && code->unsigned_value != 0 &&
      code->unsigned_value <=
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::to_string(code->unsigned_value);
  }
  return std::nullopt;
}

Answer read_weread_reply(const WholeResult& result) {
  if (!result.response) return Answer::error(fetch_error(result));
  const WholeResponse& response = *result.response;
  const std::string text = decode_body_text(response.body, response.head.content_type);
  if (!is_success(response.head.status)) {
    return Answer::error("微信读书 HTTP " + status_text(response.head.status) + ": " +
                         std::string(first_chars(text, kExcerpt)));
  }
  commands::JsonParseResult parsed = commands::parse_json(text);
  if (!parsed.value) return Answer::error("无法解析微信读书响应: " + parsed.error);
  const JsonValue& reply = *parsed.value;
  if (reply.is_object()) {
    if (const JsonValue* upgrade = commands::find_last_member(reply, "upgrade_info")) {
      const JsonValue* message =
          upgrade->is_object() ? commands::find_last_member(*upgrade, "message") : nullptr;
      return Answer::error(message != nullptr && message->is_string()
                               ? message->text
                               : std::string("微信读书接口协议需要升级"));
    }
    if (std::optional<std::string> code = error_code(reply)) {
      const JsonValue* errmsg = commands::find_last_member(reply, "errmsg");
      const std::string what =
          errmsg != nullptr && errmsg->is_string() ? errmsg->text : "微信读书接口调用失败";
      return Answer::error(what + "（" + *code + "）");
    }
  }
  return Answer::value(canonical_json(reply));
}

Answer read_payment_reply(const WholeResult& result) {
  if (!result.response) return Answer::error(fetch_error(result));
  const WholeResponse& response = *result.response;
  const std::string text = decode_body_text(response.body, response.head.content_type);
  commands::JsonParseResult parsed = commands::parse_json(text);
  if (!is_success(response.head.status)) {
    const JsonValue* error = parsed.value && parsed.value->is_object()
                                 ? commands::find_last_member(*parsed.value, "error")
                                 : nullptr;
    const std::string detail = error != nullptr && error->is_string()
                                   ? error->text
                                   : std::string(first_chars(text, kExcerpt));
    return Answer::error("支付服务 HTTP " + status_text(response.head.status) + ": " + detail);
  }
  if (!parsed.value) return Answer::error("无法解析支付服务响应: " + parsed.error);
  return Answer::value(canonical_json(*parsed.value));
}

// The checked base, the joined endpoint and the pinned request, or the first message.
GuardedRequest payment_request(const std::string& base_url, const std::string& path,
                               const OutboundSettings& settings) {
  // The endpoint is joined before the base's host is looked up.
  UrlCheck checked = validate_remote_url(base_url);
  if (!checked.url) return GuardedRequest{std::nullopt, std::move(checked.error), false};
  UrlParseResult endpoint = join_endpoint_url(checked.url->serialize(), path);
  if (!endpoint.url) return GuardedRequest{std::nullopt, std::move(endpoint.error), false};
  GuardedRequest guarded = guarded_request(base_url, settings);
  if (!guarded.request) return guarded;
  guarded.request->url = endpoint.url->serialize();
  guarded.request->connect_timeout = settings.scaled(kPaymentConnect);
  guarded.request->total_timeout = settings.scaled(kPaymentTotal);
  return guarded;
}

bool is_valid_order_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string request_failure_message(const RequestFailure& failure) {
  return failure.head_arrived ? failure.text() : describe_request_error(failure);
}

std::string weread_gateway_endpoint(const OutboundSettings& settings) {
  std::string origin = settings.weread_gateway.empty() ? std::string(QUORVEL_WEREAD_GATEWAY)
                                                       : settings.weread_gateway;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin + "/api/agent/gateway";
}

Answer body_weread_call(CommandArgs& args, const CommandContext& context) {
  std::string api_name;
  JsonValue params;
  if (ReadError err = commands::arg_string(args, "apiName", api_name)) return Answer::error(*err);
  if (ReadError err = commands::arg_json(args, "params", params)) return Answer::error(*err);
  if (std::find(std::begin(kWereadApis), std::end(kWereadApis), api_name) ==
      std::end(kWereadApis)) {
    return Answer::error("不支持该微信读书接口");
  }
  if (!params.is_object()) return Answer::error("微信读书请求参数必须是对象");
  for (const commands::JsonMember& member : params.members) {
    if (member.key == "api_name" || member.key == "skill_version") {
      return Answer::error("请求参数不能覆盖协议字段");
    }
  }
  add_string_member(params, "api_name", api_name);
  add_string_member(params, "skill_version", std::string(kSkillVersion));

  commands::KeyEntry entry = commands::weread_key_entry();
  if (!entry.entry) return Answer::error(entry.message);
  credentials::SecretRead key = credentials::read_secret(context.credentials, *entry.entry);
  if (key.error) {
    if (key.error->kind == credentials::StoreErrorKind::NoEntry) {
      return Answer::error("请先配置微信读书 API Key");
    }
    return Answer::error("无法读取微信读书凭据: " + credentials::store_error_text(*key.error));
  }

  std::string endpoint = weread_gateway_endpoint(context.outbound);
  // Like any desktop program, through the system's proxy when the desktop names one.
  std::string proxy = context.outbound.proxy_for ? context.outbound.proxy_for(endpoint)
                                                 : system_proxy_for(endpoint);
  HttpRequest request =
      fixed_service_request(std::move(endpoint), std::move(proxy), context.outbound);
  request.method = HttpMethod::Post;
  request.connect_timeout = context.outbound.scaled(kWereadConnect);
  request.total_timeout = context.outbound.scaled(kWereadTotal);
  request.body = canonical_json(params);
  std::optional<std::string> header_error = request.headers.set("Content-Type", "application/json");
  if (!header_error) header_error = request.headers.set("Authorization", "Bearer " + *key.secret);
  credentials::wipe(*key.secret);
  if (header_error) return Answer::error(std::move(*header_error));
  WholeResult result = fetch_whole(request, kMaxReplyBytes);
  request.headers.wipe_values();
  return read_weread_reply(result);
}

Answer body_payment_create_order(CommandArgs& args, const CommandContext& context) {
  std::string base_url;
  std::string provider;
  std::string amount;
  if (ReadError err = commands::arg_string(args, "baseUrl", base_url)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "provider", provider)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "amount", amount)) return Answer::error(*err);
  if (provider != "alipay" && provider != "wechat") return Answer::error("不支持的支付方式");
  GuardedRequest prepared = payment_request(base_url, "api/payments/orders", context.outbound);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  HttpRequest& request = *prepared.request;
  request.method = HttpMethod::Post;
  request.headers.set("Content-Type", "application/json");
  std::string body;
  commands::JsonObjectWriter(body).string("amount", amount).string("provider", provider).close();
  request.body = std::move(body);
  return read_payment_reply(fetch_whole(request, kMaxReplyBytes));
}

Answer body_payment_get_order(CommandArgs& args, const CommandContext& context) {
  std::string base_url;
  std::string order_id;
  if (ReadError err = commands::arg_string(args, "baseUrl", base_url)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "orderId", order_id)) return Answer::error(*err);
  if (!is_valid_order_id(order_id)) return Answer::error("支付订单号格式无效");
  GuardedRequest prepared =
      payment_request(base_url, "api/payments/orders/" + order_id, context.outbound);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  return read_payment_reply(fetch_whole(*prepared.request, kMaxReplyBytes));
}

}  // namespace quorvel::outbound
