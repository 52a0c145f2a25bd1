// Readers of single JSON values into C++ fields. Each returns no value on success or the
// reader's message ("invalid type: ...", "invalid value: ...") on failure. Reading consumes
// the value: strings are moved out of the parsed tree, not copied.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/json_value.h"

namespace quorvel::commands {

using ReadError = std::optional<std::string>;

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
        if (seen[f]) return "duplicate field `" + member.key + "`";
        seen[f] = true;
        if (ReadError err = fields[f].read(member.value, out)) return err;
        break;
      }
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].required && !seen[f]) {
        return "missing field `" + std::string(fields[f].key) + "`";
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
      return "invalid length " + std::to_string(given) + ", expected " +
             std::string(names.short_array);
    }
    if (given > fields.size()) {
      return "invalid length " + std::to_string(given) + ", expected fewer elements in array";
    }
    return std::nullopt;
  }
  return invalid_type(value, names.refused);
}

}  // namespace quorvel::commands
