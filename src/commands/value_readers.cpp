/*
 * Turns parsed JSON values into C++ fields, or into a message that carries the source offset of
 * the refused value. Each reader checks the kind first and writes its output only on success, so a
 * refusal leaves the caller's field as it was. Refusals go through refused_at, mostly with wording
 * from invalid_type, and with_text_position can later add the line and column once the caller
 * supplies the parsed text.
 */
#include "commands/value_readers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel::commands {

std::string_view describe_json_kind(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return "boolean";
    case JsonValue::Kind::Signed:
    case JsonValue::Kind::Unsigned: return "integer";
    case JsonValue::Kind::Float: return "floating point";
    case JsonValue::Kind::String: return "string";
    case JsonValue::Kind::Array: return "sequence";
    case JsonValue::Kind::Object: return "map";
  }
  return "value";
}

std::string invalid_type(const JsonValue& found, std::string_view expected) {
  std::string message = "invalid type: ";
  message += describe_json_kind(found);
  message += ", expected ";
  message += expected;
  return message;
}

ReadError refused_at(std::string message, const JsonValue& value) {
  ReadError error(std::move(message));
  error.at = value.at;
  return error;
}

std::string with_text_position(const ReadError& error, std::string_view text) {
  if (!error) return {};
  // An offset equal to the text's size still gets a position, since a place can be the very end; a
  // larger one cannot belong to this text, so the bare message is returned.
  if (error.at == kNoSourceOffset || error.at > text.size()) return *error;
  return *error + " at " + json_text_position(text, error.at);
}

ReadError read_string(JsonValue& value, std::string& out) {
  if (!value.is_string()) return refused_at(invalid_type(value, "a string"), value);
  out = std::move(value.text);
  return std::nullopt;
}

ReadError read_bool(JsonValue& value, bool& out) {
  if (value.kind != JsonValue::Kind::Boolean)
    return refused_at(invalid_type(value, "a boolean"), value);
  out = value.boolean;
  return std::nullopt;
}

ReadError read_u16(JsonValue& value, std::uint16_t& out) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint16_t>::max();
  // A Signed value is refused whatever its number, so an integer must arrive as Unsigned to be
  // accepted. Here 65535 passes and 70000 fails the range check below.
  if (value.kind == JsonValue::Kind::Signed) {
    return refused_at(
        "invalid value: integer `" + std::to_string(value.signed_value) + "`, expected u16", value);
  }
  if (value.kind != JsonValue::Kind::Unsigned) return refused_at(invalid_type(value, "u16"), value);
  if (value.unsigned_value > kMax) {
    return refused_at(
        "invalid value: integer `" + std::to_string(value.unsigned_value) + "`, expected u16",
        value);
  }
  out = static_cast<std::uint16_t>(value.unsigned_value);
  return std::nullopt;
}

ReadError read_f32(JsonValue& value, float& out) {
  switch (value.kind) {
    case JsonValue::Kind::Signed: out = static_cast<float>(value.signed_value); return std::nullopt;
    case JsonValue::Kind::Unsigned:
      out = static_cast<float>(value.unsigned_value);
      return std::nullopt;
    case JsonValue::Kind::Float: {
      // Round the decimal text straight to float: going through double could round twice.
      const char* begin = value.text.data();
      const char* end = begin + value.text.size();
      float parsed = 0.0f;
      const auto [ptr, ec] = std::from_chars(begin, end, parsed);
      if (ec == std::errc() && ptr == end) {
        out = parsed;
      } else {
        // Beyond the float range: the nearest float is an infinity; tiny values cast exactly.
        const double d = value.float_value;
        // Reached when the direct parse fails, for instance on overflow: 1e39 exceeds the float
        // maximum of about 3.4e38 and becomes +infinity, -1e39 becomes -infinity, and 1e-60 casts
        // to zero.
        out = std::fabs(d) > std::numeric_limits<float>::max()
                  ? std::copysign(std::numeric_limits<float>::infinity(),
                                  static_cast<float>(d > 0 ? 1 : -1))
                  : static_cast<float>(d);
      }
      return std::nullopt;
    }
    default: return refused_at(invalid_type(value, "f32"), value);
  }
}

ReadError read_string_list(JsonValue& value, std::vector<std::string>& out) {
  if (!value.is_array()) return refused_at(invalid_type(value, "a sequence"), value);
  // Collected locally so that a bad element leaves `out` untouched, though strings before it have
  // already been moved out of `value`.
  std::vector<std::string> items;
  items.reserve(value.items.size());
  for (JsonValue& item : value.items) {
    // The refusal points at the element, not the whole array.
    if (!item.is_string()) return refused_at(invalid_type(item, "a string"), item);
    items.push_back(std::move(item.text));
  }
  out = std::move(items);
  return std::nullopt;
}

}  // namespace quorvel::commands
