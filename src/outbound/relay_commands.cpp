/*
 * Answers three network commands: two post a JSON body to a model service, and one fetches an
 * address as text. The model commands share their argument reading and request preparation. One
 * then streams decoded pieces as events named after the caller's event id; the other, like the
 * text fetch, collects the whole body and returns it as a JSON string. While streaming, a failure
 * before the response head is the command's own error; after that, outcomes are reported as events
 * and the command answers null.
 */
#include "outbound/relay_commands.h"

#include <chrono>
#include <utility>
#include <vector>

#include "commands/event_name.h"
#include "commands/json_write.h"
#include "credentials/entry.h"
#include "outbound/guard.h"
#include "outbound/http_status.h"
#include "outbound/json_canonical.h"
#include "outbound/stream_backlog.h"
#include "outbound/text_decode.h"
#include "outbound/utf8_decode.h"

namespace quorvel::outbound {

namespace {

using commands::Answer;
using commands::CommandArgs;
using commands::CommandContext;
using commands::JsonValue;
using commands::ReadError;
using namespace std::chrono_literals;

constexpr auto kStreamTimeout = std::chrono::milliseconds(300s);
constexpr auto kCallTimeout = std::chrono::milliseconds(120s);
constexpr auto kFetchTimeout = std::chrono::milliseconds(30s);
constexpr std::string_view kFetchUserAgent = "Mozilla/5.0 (compatible; my-app-version-check/1.0)";
constexpr std::size_t kStreamExcerpt = 300;
constexpr std::size_t kCallExcerpt = 500;
// A whole body read as text is refused beyond this; a non-2xx stream body is read only this far,
// which holds its excerpt in any charset.
constexpr std::size_t kMaxWholeBody = std::size_t{32} * 1024 * 1024;
constexpr std::size_t kMaxErrorBody = std::size_t{64} * 1024;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// An object of string to string; absent or null: none. Members keep their source order.
ReadError arg_optional_string_map(CommandArgs& args, std::string_view key, HeaderList& out) {
  out.clear();
  if (args.raw_payload) return std::nullopt;
  JsonValue* value = commands::find_last_member(args.payload, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_object()) {
    return commands::invalid_args_message(args.command, key,
                                          commands::invalid_type(*value, "a map"));
  }
  // Keys are moved out of the payload, so the map can be read only once. A value that is not a
  // string ends the reading with an error and leaves the earlier pairs in the list.
  for (commands::JsonMember& member : value->members) {
    std::string text;
    if (ReadError err = commands::read_string(member.value, text)) {
      return commands::invalid_args_message(args.command, key, *err);
    }
    out.emplace_back(std::move(member.key), std::move(text));
  }
  return std::nullopt;
}

struct ModelCall {
  std::string url;
  std::optional<std::string> api_key;
  std::string body;
  HeaderList extra_headers;

  // Wipes the key on every way out of a command, early errors included, because each command holds
  // its ModelCall as a local.
  ~ModelCall() {
    if (api_key) credentials::wipe(*api_key);
  }
};

// Reads in a fixed order and stops at the first bad argument, so that one is reported. A null
// `event_id` means the command has none, and "eventId" is then not asked for.
ReadError read_model_call(CommandArgs& args, ModelCall& call, std::string* event_id) {
  if (ReadError err = commands::arg_string(args, "url", call.url)) return err;
  if (ReadError err = commands::arg_optional_string(args, "apiKey", call.api_key)) return err;
  if (ReadError err = commands::arg_string(args, "body", call.body)) return err;
  if (event_id != nullptr) {
    if (ReadError err = commands::arg_string(args, "eventId", *event_id)) return err;
  }
  return arg_optional_string_map(args, "extraHeaders", call.extra_headers);
}

// An empty `request` means refused, with the reason in `error`; callers test `request` before
// using it.
struct Prepared {
  std::optional<HttpRequest> request;
  std::string error;
};

Prepared refused(std::string message) { return Prepared{std::nullopt, std::move(message)}; }

// Steps shared by both model commands, in order: URL check, body parse, client with the
// command's time-out, host check and pinning, headers.
Prepared prepare_model_request(ModelCall& call, std::chrono::milliseconds timeout,
                               const OutboundSettings& settings) {
  // The address is named before the body, and looked up only once the body has parsed.
  UrlCheck checked = validate_remote_url(call.url);
  if (!checked.url) return refused(std::move(checked.error));
  commands::JsonParseResult parsed = commands::parse_json(call.body);
  if (!parsed.value) return refused(std::move(parsed.error));

  GuardedRequest guarded = guarded_request(call.url, settings);
  if (!guarded.request) return refused(std::move(guarded.error));
  HttpRequest& request = *guarded.request;
  request.method = HttpMethod::Post;
  request.total_timeout = settings.scaled(timeout);

  // `header_error` keeps the first failure: each later step runs only while it is empty, and any
  // failure refuses the whole request.
  std::optional<std::string> header_error = request.headers.set("Content-Type", "application/json");
  if (!header_error && call.api_key) {
    // This puts a second copy of the key into the request, out of reach of ModelCall's destructor;
    // the commands clear it with wipe_headers after the transfer.
    std::string bearer = "Bearer " + *call.api_key;
    header_error = request.headers.set("Authorization", std::move(bearer));
  }
  for (auto& [name, value] : call.extra_headers) {
    if (header_error) break;
    // A header that belongs to the client refuses the request instead of being dropped silently.
    if (std::optional<std::string_view> owned = client_owned_header(name)) {
      header_error = std::string(kClientOwnedHeader) + std::string(*owned);
      break;
    }
    header_error = request.headers.set(std::move(name), std::move(value));
  }
  if (header_error) return refused(std::move(*header_error));
  // The parsed value is sent, not the caller's text: {"b":1, "a":2} goes out as {"a":2,"b":1}.
  request.body = canonical_json(*parsed.value);
  return Prepared{std::move(guarded.request), {}};
}

void wipe_headers(HttpRequest& request) { request.headers.wipe_values(); }

}  // namespace

Answer body_llm_stream(CommandArgs& args, const CommandContext& context) {
  ModelCall call;
  std::string event_id;
  if (ReadError err = read_model_call(args, call, &event_id)) return Answer::error(*err);
  // The id becomes part of the event names, so it is checked before a request is prepared or sent.
  for (char c : event_id) {
    if (!commands::is_event_name_char(c)) return Answer::error(std::string(kInvalidEventId));
  }
  Prepared prepared = prepare_model_request(call, kStreamTimeout, context.outbound);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  HttpRequest& request = *prepared.request;

  const std::string chunk_event = "llm-chunk-" + event_id;
  const std::string done_event = "llm-done-" + event_id;
  const std::string error_event = "llm-error-" + event_id;
  StreamBacklog backlog(kMaxStreamBacklog);
  // Without an event sink nothing is held or sent. The size is taken before the payload is moved
  // away; the receipt travels with the event to tie it to its share of the backlog.
  const auto emit = [&context, &backlog](const std::string& name, std::string payload) {
    if (!context.emit_event) return;
    commands::EventReceipt receipt = backlog.hold(payload.size());
    context.emit_event(name, std::move(payload), std::move(receipt));
  };
  // The transfer waits for the page at most until the stream's own time-out, which then fires.
  const auto deadline = std::chrono::steady_clock::now() + request.total_timeout;
  // A zero time-out would put the deadline at the moment the stream starts.
  static_assert(kStreamTimeout.count() > 0);
  std::size_t streamed = 0;
  bool over_total = false;
  bool out_of_time = false;

  Utf8StreamDecoder decoder;
  ResponseHead head;
  std::string error_body;
  bool error_body_cut = false;
  ResponseHandlers handlers;
  // The head is kept because the data handler picks its branch by status, and the code after the
  // transfer needs the status and content type.
  handlers.on_head = [&head](const ResponseHead& arrived) { head = arrived; };
  handlers.on_data = [&](std::string_view piece) {
    if (!is_success(head.status)) {
      // Cannot wrap, since no more than the remaining room is ever appended. With 60 KiB held, a
      // 10 KiB piece adds 4 KiB and ends the transfer; a piece that fits exactly ends it too.
      const std::size_t room = kMaxErrorBody - error_body.size();
      error_body.append(piece.substr(0, room));
      if (piece.size() >= room) {
        error_body_cut = true;
        return false;
      }
      return true;
    }
    // Comparing with the remaining allowance avoids overflow in a sum. `streamed` grows only after
    // this test, so it stays within the total and the subtraction cannot wrap.
    if (piece.size() > kMaxStreamTotal - streamed) {
      over_total = true;
      return false;
    }
    streamed += piece.size();
    std::string text;
    // One decoder serves the whole stream, so a character split between two pieces can be
    // completed by the later one.
    decoder.decode(piece, text);
    commands::json_string_in_place(text, "", "");
    emit(chunk_event, std::move(text));
    // Waiting inside the handler holds up the transfer itself, so a slow page slows the reading
    // instead of letting undelivered events pile up.
    if (!backlog.wait_for_room(deadline)) {
      out_of_time = true;
      return false;
    }
    return true;
  };
  TransferOutcome outcome = perform(request, handlers);
  // Done before the outcome is examined, so that every return below leaves the header values
  // wiped.
  wipe_headers(request);
  if (!outcome.head_arrived) {
    return Answer::error(outcome.failure ? outcome.failure->text()
                                         : std::string("error sending request"));
  }
  if (!is_success(head.status)) {
    // A body cut at the limit was stopped on purpose and still serves for the excerpt. After a
    // real transfer failure the text is left empty and the status message is built without it.
    const bool readable = !outcome.failure || error_body_cut;
    const std::string text =
        readable ? decode_body_text(error_body, head.content_type) : std::string();
    emit(error_event, commands::json_string(status_message(head.status, text, kStreamExcerpt)));
    return Answer::null();
  }
  // The handler's own reasons for stopping are tested before the general failure, so the page gets
  // the specific message.
  if (over_total) {
    emit(error_event, commands::json_string(kStreamTooLong));
    return Answer::null();
  }
  if (out_of_time) {
    emit(error_event, commands::json_string(body_timeout_failure().text()));
    return Answer::null();
  }
  if (outcome.failure) {
    emit(error_event, commands::json_string(outcome.failure->text()));
    return Answer::null();
  }
  std::string tail;
  // Flushes what the decoder still holds; it must come before the done event so that the last text
  // reaches the page first.
  decoder.finish(tail);
  if (!tail.empty()) emit(chunk_event, commands::json_string(tail));
  emit(done_event, "null");
  return Answer::null();
}

Answer body_llm_call(CommandArgs& args, const CommandContext& context) {
  ModelCall call;
  if (ReadError err = read_model_call(args, call, nullptr)) return Answer::error(*err);
  Prepared prepared = prepare_model_request(call, kCallTimeout, context.outbound);
  if (!prepared.request) return Answer::error(std::move(prepared.error));
  WholeResult result = fetch_whole(*prepared.request, kMaxWholeBody);
  wipe_headers(*prepared.request);
  // Relies on fetch_whole setting `failure` whenever `response` is empty.
  if (!result.response) return Answer::error(result.failure->text());
  // Decoded before the status is tested because both outcomes use the text: an excerpt of it for
  // an error, all of it for a success.
  const std::string text =
      decode_body_text(result.response->body, result.response->head.content_type);
  if (!is_success(result.response->head.status)) {
    return Answer::error(status_message(result.response->head.status, text, kCallExcerpt));
  }
  return Answer::value(commands::json_string(text));
}

// The status is not consulted: the text of a 404 page is returned just like that of a 200. Only a
// refused address or a failed transfer gives an error once the argument is read. No key is
// involved, so there are no headers to wipe.
Answer body_fetch_text(CommandArgs& args, const CommandContext& context) {
  std::string url;
  if (ReadError err = commands::arg_string(args, "url", url)) return Answer::error(*err);
  GuardedRequest guarded = guarded_request(url, context.outbound);
  if (!guarded.request) return Answer::error(std::move(guarded.error));
  HttpRequest& request = *guarded.request;
  request.total_timeout = context.outbound.scaled(kFetchTimeout);
  request.headers.set("User-Agent", std::string(kFetchUserAgent));
  WholeResult result = fetch_whole(request, kMaxWholeBody);
  if (!result.response) return Answer::error(result.failure->text());
  return Answer::value(commands::json_string(
      decode_body_text(result.response->body, result.response->head.content_type)));
}

}  // namespace quorvel::outbound
