// Fuzz target: the JSON reader and writer on arbitrary bytes.
// Invariants: a refused text has a kind and a well-formed UTF-8 message; an accepted text is
// written back as JSON that reads to the same value and writes the same text again; any bytes
// written as a JSON string read back as one (the bytes themselves when they are UTF-8).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/json_value.h"
#include "commands/json_write.h"
#include "commands/utf8_validate.h"

namespace {

using quorvel::commands::JsonError;
using quorvel::commands::JsonParseResult;
using quorvel::commands::JsonValue;

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Boolean: return a.boolean == b.boolean;
    case JsonValue::Kind::Signed: return a.signed_value == b.signed_value;
    case JsonValue::Kind::Unsigned: return a.unsigned_value == b.unsigned_value;
    case JsonValue::Kind::Float:
      return a.text == b.text && std::bit_cast<std::uint64_t>(a.float_value) ==
                                     std::bit_cast<std::uint64_t>(b.float_value);
    case JsonValue::Kind::String: return a.text == b.text;
    case JsonValue::Kind::Array:
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!same(a.items[i], b.items[i])) return false;
      }
      return true;
    case JsonValue::Kind::Object:
      if (a.members.size() != b.members.size()) return false;
      for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].key != b.members[i].key || !same(a.members[i].value, b.members[i].value)) {
          return false;
        }
      }
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace c = quorvel::commands;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  JsonParseResult parsed = c::parse_json(text);
  if (!parsed.value) {
    check(parsed.kind != JsonError::None);
    check(!parsed.error.empty() && c::is_well_formed_utf8_text(parsed.error));
    // Every failure met while reading names its place.
    if (parsed.kind != JsonError::TooLong && parsed.kind != JsonError::OutOfMemory)
      check(parsed.error.starts_with("parse error at line "));
  } else {
    check(parsed.kind == JsonError::None);
    std::string written;
    c::append_json_value(written, *parsed.value);
    check(c::is_well_formed_utf8_text(written));
    JsonParseResult again = c::parse_json(written);
    check(again.value.has_value());
    check(same(*parsed.value, *again.value));
    std::string rewritten;
    c::append_json_value(rewritten, *again.value);
    check(rewritten == written);
  }

  // The writer on the raw bytes: always a JSON string, the same in place and copied.
  const std::string quoted = c::json_string(text);
  JsonParseResult string_back = c::parse_json(quoted);
  check(string_back.value && string_back.value->is_string());
  if (c::is_well_formed_utf8_text(text)) check(string_back.value->text == text);
  // In a buffer without room, then in one with room for the escapes.
  for (const bool room : {false, true}) {
    std::string in_place(text);
    if (room) in_place.reserve(quoted.size() + 2);
    c::json_string_in_place(in_place, "[", "]");
    check(in_place == "[" + quoted + "]");
  }
  return 0;
}
