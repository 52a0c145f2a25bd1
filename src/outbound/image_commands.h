// The image services: the reader of their replies (Base64 text or an address to download),
// image generation and image style transfer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/invocation.h"
#include "outbound/http_client.h"

namespace quorvel::outbound {

inline constexpr std::string_view kGenerationDeadline =
    "AI 配图超过 120 秒，已停止等待；请稍后重试或切换图像模型";
inline constexpr std::string_view kDownloadTooLarge = "返回的图片超过 32 MiB，已停止下载";

struct ImageEditData {
  std::optional<std::string> b64_json;
  std::optional<std::string> url;
};

struct ImageResult {
  std::optional<std::string> data_url;
  std::string error;  // set when `data_url` is empty
  // The download was cut at the limit it was given: its look-up, connection or transfer
  // outlasted it (its own connect time-out, when shorter, is not that limit).
  bool at_limit = false;
};

// The first item of an image service's reply body, or the reader's message (strict record
// forms: object or array, unknown keys skipped, a repeated known key refused).
struct ImageReplyParse {
  std::optional<ImageEditData> first;  // empty `data`: no item and no error
  bool empty = false;
  std::string error;
};
ImageReplyParse parse_image_reply(std::string_view text);

// Reads a received reply as part of an image command; `download_timeout` bounds the download
// of a returned image address (0: none).
ImageResult read_image_response(const WholeResult& reply, std::string_view label,
                                std::chrono::milliseconds download_timeout,
                                const OutboundSettings& settings);

// The MIME type of a data URL header's rest: the text before the first ";" (all of it without).
std::string_view split_data_url_mime(std::string_view rest);

// A media type "type/subtype" with optional "; name=value" parameters, all tokens or quoted.
bool is_media_type(std::string_view text);

commands::Answer body_image_generate(commands::CommandArgs& args,
                                     const commands::CommandContext& context);
commands::Answer body_image_style_transfer(commands::CommandArgs& args,
                                           const commands::CommandContext& context);

}  // namespace quorvel::outbound
