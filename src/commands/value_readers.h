// Readers of single JSON values into C++ fields. Each returns no value on success or the
// reader's message ("invalid type: ...", "invalid value: ...") on failure, with the place of
// the refused value in the parsed text. Reading consumes the value: strings are moved out of
// the parsed tree, not copied.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/json_value.h"

namespace quorvel::commands {

// A reader's message, or none on success. `at` is where the refused value starts in the text it
// was parsed from (JsonValue::at), for a caller that names the place; the message itself never
// does, so that callers which read values built in code keep their wording.
class ReadError : public std::optional<std::string> {
 public:
  using std::optional<std::string>::optional;
  std::uint32_t at = kNoSourceOffset;
};

// `message` as the refusal of `value`, at its place.
ReadError refused_at(std::string message, const JsonValue& value);

// The message followed by " at line L, column C" in `text` when the place is known.
std::string with_text_position(const ReadError& error, std::string_view text);

// "null", "boolean", "integer", "floating point", "string", "sequence" or "map". Values are
// never echoed: a refused value may be large or hold a secret.
std::string_view describe_json_kind(const JsonValue& value);

std::string invalid_type(const JsonValue& found, std::string_view expected);

ReadError read_string(JsonValue& value, std::string& out);
ReadError read_bool(JsonValue& value, bool& out);
// A JSON integer from 0 to 65535; a number with a fraction or exponent is refused even when whole.
ReadError read_u16(JsonValue& value, std::uint16_t& out);
// Any JSON number, rounded once to the nearest 32-bit float.
ReadError read_f32(JsonValue& value, float& out);
ReadError read_string_list(JsonValue& value, std::vector<std::string>& out);

// One field of a record: its key and how its value is read into the record.
template <class Record>
struct FieldReader {
  std::string_view key;
  bool required;
  ReadError (*read)(JsonValue& value, Record& out);
};

// The expecting texts of a record: for a refused value, and for an array that is too short.
struct RecordNames {
  std::string_view refused;
  std::string_view short_array;
};

// Reads a record from a JSON object (unknown keys ignored, duplicates refused, the first
// missing required field in declared order reported) or from a JSON array holding one element
// per field in declared order.
template <class Record>
ReadError read_record(JsonValue& value, std::span<const FieldReader<Record>> fields,
                      const RecordNames& names, Record& out) {
  if (value.is_object()) {
    std::vector<bool> seen(fields.size(), false);
    for (JsonMember& member : value.members) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].key != member.key) continue;
        if (seen[f]) return refused_at("duplicate field `" + member.key + "`", member.value);
        seen[f] = true;
        if (ReadError err = fields[f].read(member.value, out)) return err;
        break;
      }
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].required && !seen[f]) {
        return refused_at("missing field `" + std::string(fields[f].key) + "`", value);
      }
    }
    return std::nullopt;
  }
  if (value.is_array()) {
    const std::size_t given = value.items.size();
    for (std::size_t f = 0; f < fields.size() && f < given; ++f) {
      if (ReadError err = fields[f].read(value.items[f], out)) return err;
    }
    if (given < fields.size()) {
      return refused_at("invalid length " + std::to_string(given) + ", expected " +
                            std::string(names.short_array),
                        value);
    }
    if (given > fields.size()) {
      return refused_at(
          "invalid length " + std::to_string(given) + ", expected fewer elements in array", value);
    }
    return std::nullopt;
  }
  return refused_at(invalid_type(value, names.refused), value);
}

}  // namespace quorvel::commands
