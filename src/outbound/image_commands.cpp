/*
 * Turns a prompt, or a picture plus a prompt, into one image data URL by calling an HTTP image
 * service. Each command reads its arguments, has the base URL checked and pinned, appends the
 * endpoint path, sends a POST, and hands the reply to one shared reader. That reader takes the
 * picture inline from the JSON, or downloads it through a second guarded request when the reply
 * gives only an address. Generation retries busy replies under one deadline; style transfer sends
 * once. The key sits in the argument record and in a request header, and each copy is wiped
 * separately.
 */
#include "outbound/image_commands.h"

#include <algorithm>
#include <span>
#include <thread>

#include "commands/json_write.h"
#include "commands/value_readers.h"
#include "credentials/entry.h"
#include "outbound/ascii.h"
#include "outbound/base64.h"
#include "outbound/guard.h"
#include "outbound/http_status.h"
#include "outbound/service_commands.h"
#include "outbound/text_decode.h"
#include "text/text.h"

namespace quorvel::outbound {

namespace {

using commands::Answer;
using commands::CommandArgs;
using commands::CommandContext;
using commands::JsonValue;
using commands::ReadError;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kGenerationLabel = "图像生成模型";
constexpr std::string_view kAgnesLabel = "Agnes 图像模型";
constexpr std::string_view kEditLabel = "图像模型";
constexpr std::string_view kAgnesPrefix = "agnes-image-";
// Counted in characters, not bytes, because it is passed to first_chars; 500 Chinese characters
// take about 1500 bytes of UTF-8.
constexpr std::size_t kExcerpt = 500;
constexpr std::size_t kMaxReplyBytes = std::size_t{64} * 1024 * 1024;
// Bounds the raw picture; base64 then grows it by a third, so 32 MiB of bytes become a data URL of
// roughly 43 MiB.
constexpr std::size_t kMaxDownloadBytes = std::size_t{32} * 1024 * 1024;
constexpr auto kGenerateConnect = std::chrono::milliseconds(15s);
constexpr auto kDownloadConnect = std::chrono::milliseconds(15s);
// One attempt may use at most 110 s of the 120 s that all attempts, waits and the download share,
// so a first attempt that stalls ends with its own error before the deadline does.
constexpr auto kGenerateAttempt = std::chrono::milliseconds(110s);
constexpr auto kGenerateDeadline = std::chrono::milliseconds(120s);
constexpr auto kStyleTotal = std::chrono::milliseconds(300s);

// ---- the reply record ----

ReadError read_optional_text(JsonValue& value, std::optional<std::string>& out) {
  // JSON null counts as absent, so a reply with "b64_json": null and a url still falls through to
  // the download.
  if (value.is_null()) {
    out.reset();
    return std::nullopt;
  }
  std::string text;
  if (ReadError err = commands::read_string(value, text)) return err;
  out = std::move(text);
  return std::nullopt;
}

constexpr commands::FieldReader<ImageEditData> kDataFields[] = {
    {"b64_json", false,
     [](JsonValue& v, ImageEditData& d) { return read_optional_text(v, d.b64_json); }},
    {"url", false, [](JsonValue& v, ImageEditData& d) { return read_optional_text(v, d.url); }},
};

struct ImageEditResponse {
  std::vector<ImageEditData> data;
};

// Stops at the first bad item, and `out` may then hold the items before it; the caller drops the
// partial list. Later items are checked too, so a malformed second entry fails the reply although
// only the first is used.
ReadError read_data_list(JsonValue& value, ImageEditResponse& out) {
  if (!value.is_array())
    return commands::refused_at(commands::invalid_type(value, "a sequence"), value);
  for (JsonValue& item : value.items) {
    ImageEditData data;
    if (ReadError err = commands::read_record<ImageEditData>(
            item, kDataFields,
            commands::RecordNames{"struct ImageEditData", "struct ImageEditData with 2 elements"},
            data)) {
      return err;
    }
    out.data.push_back(std::move(data));
  }
  return std::nullopt;
}

constexpr commands::FieldReader<ImageEditResponse> kResponseFields[] = {
    {"data", true, read_data_list},
};

// Compares the prefix without regard to ASCII case: "Agnes-Image-2" matches, "my-agnes-image-2"
// does not. The answer selects the body format and, for style transfer, also the endpoint and
// label.
bool is_agnes_model(std::string_view model) {
  return model.size() >= kAgnesPrefix.size() &&
         ascii_iequal(model.substr(0, kAgnesPrefix.size()), kAgnesPrefix);
}

// Tab and 0x20 to 0x7E pass. The cast matters: where char is signed, bytes from 0x80 up would
// otherwise be negative.
bool is_visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c <= 0x7E);
  });
}

// A blank key sends no Authorization header at all. The trim serves only this test; the key itself
// goes out as given.
void set_bearer(HttpRequest& request, const std::string& api_key) {
  if (!text::trim(api_key).empty()) request.headers.set("Authorization", "Bearer " + api_key);
}

// `at_limit` marks a download that used up the time its caller gave it. Generation then reports
// its own deadline text instead of `message`; style transfer ignores the flag.
ImageResult image_failure(std::string message, bool at_limit = false) {
  return ImageResult{std::nullopt, std::move(message), at_limit};
}

// At least 1 ms: a time-out of 0 would mean none.
std::chrono::milliseconds left_until(const OutboundSettings& settings, Clock::time_point deadline) {
  // The cast drops fractions, so 0.4 ms left becomes 0 and is raised to 1, as is a negative
  // remainder once the deadline has passed. Callers that must stop at the deadline therefore
  // compare the clock themselves.
  return std::max(std::chrono::milliseconds(1),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - settings.now()));
}

bool is_busy(long status) { return status == 503 || status == 429; }

// The host look-up counts against `timeout` and is not waited for past it; the connection has a
// time-out of its own within it.
ImageResult download_image(const std::string& url, std::chrono::milliseconds timeout,
                           const OutboundSettings& settings) {
  // Fixed before the look-up, so a look-up of 5 s out of 60 s leaves 55 s for the transfer.
  const Clock::time_point deadline = settings.now() + timeout;
  GuardedRequest guarded = guarded_request(url, settings, deadline);
  if (!guarded.request) return image_failure(std::move(guarded.error), guarded.lookup_cut);
  HttpRequest& request = *guarded.request;
  if (settings.now() >= deadline) return image_failure(timeout_failure().text(), true);
  request.total_timeout = left_until(settings, deadline);
  request.connect_timeout = std::min(settings.scaled(kDownloadConnect), request.total_timeout);
  WholeResult result = fetch_whole(request, kMaxDownloadBytes);
  if (!result.response) {
    if (result.failure->kind == OutboundError::TooLarge)
      return image_failure(std::string(kDownloadTooLarge));
    const RequestFailure& failure = *result.failure;
    // Tells the connection's own time-out from the caller's limit. With 60 s left and an unscaled
    // 15 s connect time-out, a time-out before the connection stood is an ordinary failure. With
    // 10 s left both values are 10 s, so the same event counts as reaching the limit.
    const bool own_connect_cut =
        !failure.connected && request.connect_timeout < request.total_timeout;
    return image_failure(failure.text(),
                         failure.kind == OutboundError::Timeout && !own_connect_cut);
  }
  const ResponseHead& head = result.response->head;
  // The type is copied into the data URL, so a missing one, or one with control or non-ASCII
  // bytes, is replaced by image/png. The picture's bytes are not examined.
  const std::string type = head.has_content_type && is_visible_ascii(head.content_type)
                               ? head.content_type
                               : "image/png";
  return ImageResult{"data:" + type + ";base64," + base64_encode(result.response->body), {}, false};
}

std::string standard_generation_body(const std::string& model, const std::string& prompt) {
  std::string body;
  commands::JsonObjectWriter(body)
      .string("model", model)
      .string("prompt", prompt)
      .string("response_format", "b64_json")
      .string("size", "1024x1024")
      .close();
  return body;
}

std::string agnes_generation_body(const std::string& model, const std::string& prompt) {
  std::string body;
  commands::JsonObjectWriter(body)
      .string("model", model)
      .string("prompt", prompt)
      .string("ratio", "3:4")
      .boolean("return_base64", true)
      .string("size", "1K")
      .close();
  return body;
}

struct ImageArgs {
  std::string base_url;
  std::string api_key;
  std::string model;
  std::string image_data_url;
  std::string prompt;
  // Runs on every return path, early argument errors included. The copy inside the Authorization
  // header is not covered and needs wipe_values on the request.
  ~ImageArgs() { credentials::wipe(api_key); }
};

// The pinned request for the checked base, its URL the base's, or the guard's message.
GuardedRequest base_request(const std::string& base_url, const OutboundSettings& settings) {
  // The returned request still carries the base URL; callers must join their endpoint path to it
  // before sending.
  GuardedRequest guarded = guarded_request(base_url, settings);
  if (guarded.request) guarded.request->method = HttpMethod::Post;
  return guarded;
}

}  // namespace

// Exactly one outcome is set: `error` for bad JSON or a wrong shape, `empty` for a valid reply
// whose list has no items, or `first`. Callers must rule out the first two before reading `first`.
ImageReplyParse parse_image_reply(std::string_view text) {
  ImageReplyParse out;
  commands::JsonParseResult parsed = commands::parse_json(text);
  if (!parsed.value) {
    out.error = std::move(parsed.error);
    return out;
  }
  ImageEditResponse response;
  if (ReadError err = commands::read_record<ImageEditResponse>(
          *parsed.value, kResponseFields,
          commands::RecordNames{"struct ImageEditResponse",
                                "struct ImageEditResponse with 1 element"},
          response)) {
    out.error = commands::with_text_position(err, text);
    return out;
  }
  if (response.data.empty()) {
    out.empty = true;
  } else {
    out.first = std::move(response.data.front());
  }
  return out;
}

ImageResult read_image_response(const WholeResult& reply, std::string_view label,
                                std::chrono::milliseconds download_timeout,
                                const OutboundSettings& settings) {
  // Relies on the reply having either a response or a failure. A transfer that broke after its
  // head arrived also ends here, with the client's own error text.
  if (!reply.response) return image_failure(reply.failure->text());
  const WholeResponse& response = *reply.response;
  const std::string text = decode_body_text(response.body, response.head.content_type);
  // The status is tested before parsing, so an error page that is not JSON is reported with its
  // status and an excerpt rather than as a parse error.
  if (response.head.status < 200 || response.head.status > 299) {
    return image_failure(std::string(label) + " HTTP " + status_text(response.head.status) + ": " +
                         std::string(first_chars(text, kExcerpt)));
  }
  ImageReplyParse parsed = parse_image_reply(text);
  if (!parsed.error.empty())
    return image_failure("无法解析" + std::string(label) + "响应: " + parsed.error);
  if (parsed.empty) return image_failure(std::string(label) + "未返回图片");
  // Inline data wins when both fields are present, which saves a second request. It is passed on
  // undecoded and always labelled image/png.
  if (parsed.first->b64_json)
    return ImageResult{"data:image/png;base64," + *parsed.first->b64_json, {}, false};
  if (parsed.first->url) return download_image(*parsed.first->url, download_timeout, settings);
  return image_failure(std::string(label) + "响应不含图片数据");
}

// Without a semicolon find gives npos and the whole text is returned: "image/png;base64" and
// "image/png" both yield "image/png".
std::string_view split_data_url_mime(std::string_view rest) {
  return rest.substr(0, rest.find(';'));
}

// Accepts type "/" subtype, then any number of ";name=value" parameters with spaces allowed around
// the semicolon. "image/png; q=1" passes, while "image/png;", "image/" and "image/png " fail. Line
// breaks never pass, which matters because the text becomes a multipart part's content type.
bool is_media_type(std::string_view text) {
  const auto token_end = [&](std::size_t from) {
    // Returns the index of the first character at or after `from` that is not a token character,
    // testing one character at a time with the header name rule. A result equal to `from` means an
    // empty token.
    std::size_t i = from;
    while (i < text.size() && is_valid_header_name(text.substr(i, 1))) ++i;
    return i;
  };
  std::size_t slash = token_end(0);
  if (slash == 0 || slash >= text.size() || text[slash] != '/') return false;
  std::size_t end = token_end(slash + 1);
  if (end == slash + 1) return false;
  while (end < text.size()) {
    while (end < text.size() && text[end] == ' ') ++end;
    if (end >= text.size() || text[end] != ';') return false;
    ++end;
    while (end < text.size() && text[end] == ' ') ++end;
    const std::size_t name_end = token_end(end);
    if (name_end == end || name_end >= text.size() || text[name_end] != '=') return false;
    end = name_end + 1;
    if (end < text.size() && text[end] == '"') {
      const std::size_t close = text.find('"', end + 1);
      if (close == std::string_view::npos) return false;
      // The slice starts at the opening quote and stops before the closing one, so the whole
      // quoted text is checked for control bytes.
      if (!is_valid_header_value(text.substr(end, close - end))) return false;
      end = close + 1;
    } else {
      const std::size_t value_end = token_end(end);
      if (value_end == end) return false;
      end = value_end;
    }
  }
  return true;
}

// A retry's wait: off the running network tasks where the host can arrange it.
void pause(const CommandContext& context, std::chrono::milliseconds wait) {
  // Without a host hook the calling thread itself sleeps for the whole wait.
  if (context.pause_task) {
    context.pause_task(wait);
  } else {
    std::this_thread::sleep_for(wait);
  }
}

Answer body_image_generate(CommandArgs& args, const CommandContext& context) {
  ImageArgs a;
  if (ReadError err = commands::arg_string(args, "baseUrl", a.base_url)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "apiKey", a.api_key)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "model", a.model)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "prompt", a.prompt)) return Answer::error(*err);
  const OutboundSettings& settings = context.outbound;
  GuardedRequest prepared = base_request(a.base_url, settings);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  HttpRequest& request = *prepared.request;
  // request.url still holds the checked base here, so the join must come before the assignment
  // below. The route stays the one that was pinned for the base.
  UrlParseResult endpoint = join_endpoint_url(request.url, "images/generations");
  if (!endpoint.url) return Answer::error(std::move(endpoint.error));
  request.url = endpoint.url->serialize();
  request.headers.set("Content-Type", "application/json");
  set_bearer(request, a.api_key);
  request.body = is_agnes_model(a.model) ? agnes_generation_body(a.model, a.prompt)
                                         : standard_generation_body(a.model, a.prompt);

  // Set once, outside the loop, so retries do not renew it. The base host's look-up is already
  // over and does not count.
  const Clock::time_point deadline = settings.now() + settings.scaled(kGenerateDeadline);
  const auto past_deadline = [&] { return settings.now() >= deadline; };
  // Ends the command with the deadline message, wiping the headers first because they may still
  // hold the key.
  const auto cut = [&] {
    request.headers.wipe_values();
    return Answer::error(std::string(kGenerationDeadline));
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (past_deadline()) return cut();
    const auto left = left_until(settings, deadline);
    request.connect_timeout = std::min(settings.scaled(kGenerateConnect), left);
    request.total_timeout = std::min(settings.scaled(kGenerateAttempt), left);
    // A busy reply that will be retried ends at its head: a body that never comes costs nothing.
    const bool may_retry = attempt < 2;
    WholeResult reply = fetch_whole(request, kMaxReplyBytes, [may_retry](const ResponseHead& head) {
      return !(may_retry && is_busy(head.status));
    });
    if (reply.failure && reply.failure->kind == OutboundError::Timeout) {
      // Only the time-out that the deadline set is the deadline's: the connect time-out before
      // the connection stood, the attempt's total one after.
      const auto fired = reply.failure->connected ? request.total_timeout : request.connect_timeout;
      // The equality test is needed beside the clock test: `left` is rounded down to whole
      // milliseconds, so its time-out can fire just before the deadline. On the first attempt 110
      // s differs from about 120 s left, so that time-out is the attempt's own.
      if (fired == left || past_deadline()) return cut();
    }
    // Failures before a head are final; only busy statuses are retried. One with a head goes on to
    // read_image_response, which words it.
    if (reply.failure && !reply.failure->head_arrived) {
      request.headers.wipe_values();
      return Answer::error(describe_request_error(*reply.failure));
    }
    // 0 stands for a failed transfer and never counts as busy.
    const long status = reply.response ? reply.response->head.status : 0;
    if (is_busy(status) && may_retry) {
      // Doubles by shift: 2 s after the first attempt and 4 s after the second, before scaling.
      // The third attempt's busy reply is read in full and reported as an HTTP error.
      const auto wait =
          settings.scaled(std::chrono::milliseconds(std::chrono::seconds(2 << attempt)));
      // A wait that would reach the deadline leaves no time for another attempt. With 3 s left and
      // a 4 s wait, it pauses 3 s and then reports the deadline.
      if (wait >= left_until(settings, deadline)) {
        pause(context, left_until(settings, deadline));
        return cut();
      }
      pause(context, wait);
      continue;
    }
    // No further attempt follows, so the key is wiped before the download, which builds a request
    // of its own.
    request.headers.wipe_values();
    // A picture that is ready is returned even if the deadline has just passed; only a missing one
    // turns into the deadline error.
    ImageResult result =
        read_image_response(reply, kGenerationLabel, left_until(settings, deadline), settings);
    // The download ran until the deadline; its connect time-out is its own.
    if (!result.data_url && (result.at_limit || past_deadline())) return cut();
    if (!result.data_url) return Answer::error(std::move(result.error));
    return Answer::value(commands::json_string(*result.data_url));
  }
  return cut();
}

Answer body_image_style_transfer(CommandArgs& args, const CommandContext& context) {
  ImageArgs a;
  if (ReadError err = commands::arg_string(args, "baseUrl", a.base_url)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "apiKey", a.api_key)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "model", a.model)) return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "imageDataUrl", a.image_data_url))
    return Answer::error(*err);
  if (ReadError err = commands::arg_string(args, "prompt", a.prompt)) return Answer::error(*err);
  const OutboundSettings& settings = context.outbound;
  // Taken before the base host's look-up, so that time reduces what is left for a later download,
  // though not this request's own total time-out.
  const Clock::time_point started = settings.now();
  GuardedRequest prepared = base_request(a.base_url, settings);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  HttpRequest& request = *prepared.request;
  request.total_timeout = settings.scaled(kStyleTotal);

  std::string_view label;
  std::string_view path;
  if (is_agnes_model(a.model)) {
    label = kAgnesLabel;
    path = "images/generations";
    // The picture goes in as the data URL text itself, neither split nor decoded, unlike the
    // multipart branch.
    std::string body = "{\"extra_body\":{\"image\":[";
    commands::append_json_string(body, a.image_data_url);
    body += "],\"response_format\":\"b64_json\"},\"model\":";
    commands::append_json_string(body, a.model);
    body += ",\"prompt\":";
    commands::append_json_string(body, a.prompt);
    body += ",\"size\":\"1K\"}";
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
  } else {
    label = kEditLabel;
    path = "images/edits";
    // Everything before the first comma is the header. In "data:image/png;base64,AAAA" the comma
    // is at index 21, which gives the type image/png, the file name source.png and the payload
    // "AAAA".
    const std::size_t comma = a.image_data_url.find(',');
    if (comma == std::string::npos) return Answer::error("图片 Data URL 格式无效");
    const std::string_view header = std::string_view(a.image_data_url).substr(0, comma);
    // A header without the "data:" prefix is taken as image/webp. An empty type, as in
    // "data:;base64,", stays empty and is refused by is_media_type below.
    const std::string mime(header.starts_with("data:") ? split_data_url_mime(header.substr(5))
                                                       : std::string_view("image/webp"));
    const std::string extension = mime == "image/jpeg"  ? "jpg"
                                  : mime == "image/png" ? "png"
                                                        : "webp";
    // The payload is decoded as base64 whether or not the header says so.
    Base64Decode decoded = base64_decode(std::string_view(a.image_data_url).substr(comma + 1));
    if (!decoded.bytes) return Answer::error("图片解码失败: " + decoded.error);
    if (!is_media_type(mime)) return Answer::error("invalid media type for the image part");
    request.multipart = {
        MultipartField{"model", a.model, std::nullopt, std::nullopt},
        MultipartField{"prompt", a.prompt, std::nullopt, std::nullopt},
        MultipartField{"response_format", "b64_json", std::nullopt, std::nullopt},
        MultipartField{"image", std::move(*decoded.bytes), "source." + extension, mime},
    };
  }
  UrlParseResult endpoint = join_endpoint_url(request.url, path);
  if (!endpoint.url) return Answer::error(std::move(endpoint.error));
  request.url = endpoint.url->serialize();
  set_bearer(request, a.api_key);
  WholeResult reply = fetch_whole(request, kMaxReplyBytes);
  // Wiped as soon as the exchange is over, so the error returns below and the download run without
  // the key in these headers.
  request.headers.wipe_values();
  if (reply.failure && !reply.failure->head_arrived) return Answer::error(reply.failure->text());
  // The download of a returned address is bounded by what is left of the command's 300 s.
  const auto left = settings.scaled(kStyleTotal) -
                    std::chrono::duration_cast<std::chrono::milliseconds>(settings.now() - started);
  // A remainder of zero or less is raised to 1 ms, since a time-out of 0 would mean no limit.
  // Inline data needs no download and is unaffected.
  ImageResult result =
      read_image_response(reply, label, std::max(left, std::chrono::milliseconds(1)), settings);
  if (!result.data_url) return Answer::error(std::move(result.error));
  return Answer::value(commands::json_string(*result.data_url));
}

}  // namespace quorvel::outbound
