// Fuzz target: the strict reader of image service replies on arbitrary text.
// Invariants: a reply is exactly one of an error (with a message), an empty `data`, or a first
// item; a reply that the JSON reader refuses is never accepted; a reply of the wrong shape is
// refused with its line and column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/json_value.h"
#include "outbound/image_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvel::outbound::ImageReplyParse parsed = quorvel::outbound::parse_image_reply(text);
  const int outcomes =
      (!parsed.error.empty() ? 1 : 0) + (parsed.empty ? 1 : 0) + (parsed.first ? 1 : 0);
  if (outcomes != 1) std::abort();
  const bool is_json = quorvel::commands::parse_json(text).value.has_value();
  if (!is_json && parsed.error.empty()) std::abort();
  if (is_json && !parsed.error.empty() && parsed.error.find(" at line ") == std::string_view::npos)
    std::abort();
  return 0;
}
