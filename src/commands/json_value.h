// A parsed JSON value that keeps every object member in source order, duplicates included,
// so that record readers can report a field that is given twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::commands {

struct JsonMember;

// The offset of a value that was not parsed from a text (or lies beyond 4 GiB into one).
inline constexpr std::uint32_t kNoSourceOffset = UINT32_MAX;

struct JsonValue {
  enum class Kind : std::uint8_t { Null, Boolean, Signed, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint32_t at = kNoSourceOffset;  // the byte offset in the parsed text where the value starts
  std::int64_t signed_value = 0;       // Kind::Signed: a negative integer
  std::uint64_t unsigned_value = 0;    // Kind::Unsigned: a non-negative integer
  double float_value = 0.0;            // Kind::Float
  std::string text;                    // Kind::String: the value; Kind::Float: the source text
  std::vector<JsonValue> items;        // Kind::Array
  std::vector<JsonMember> members;     // Kind::Object, in source order

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The member named `key` that was given last, or null when there is none.
const JsonValue* find_last_member(const JsonValue& object, std::string_view key);
JsonValue* find_last_member(JsonValue& object, std::string_view key);

inline constexpr std::size_t kMaxJsonDepth = 128;
inline constexpr std::size_t kMaxJsonBytes = std::size_t{256} * 1024 * 1024;

// What one parse may spend on value records (sizeof(JsonValue) per value, sizeof(JsonMember)
// per member): a floor for small texts plus a multiple of the text's size. The bytes of
// strings are not counted: they never exceed the text's own.
inline constexpr std::size_t kJsonRecordBytesFloor = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kJsonRecordBytesPerTextByte = 8;

constexpr std::size_t json_record_budget(std::size_t text_bytes) {
  return kJsonRecordBytesFloor + kJsonRecordBytesPerTextByte * text_bytes;
}

enum class JsonError : std::uint8_t {
  None,
  Syntax,         // not JSON
  TooDeep,        // nesting deeper than kMaxJsonDepth
  TooLong,        // more bytes than the caller's limit
  TooManyValues,  // value records beyond json_record_budget
  OutOfMemory,
};

struct JsonParseResult {
  std::optional<JsonValue> value;
  JsonError kind = JsonError::None;  // set when `value` is empty
  // Set when `value` is empty; never quotes the text. A failure met while reading names its
  // line, column and reason.
  std::string error;
};

// "line L, column C" of a byte offset in `text`, counted as the parser's own messages count
// them: lines from 1 after each line feed, columns in bytes from 1.
std::string json_text_position(std::string_view text, std::size_t at);

// Strict RFC 8259 parse: one value, UTF-8 only, no comments, surrogate escapes paired.
// Input above `max_bytes`, nesting deeper than kMaxJsonDepth or values whose records exceed
// json_record_budget is refused with a message.
JsonParseResult parse_json(std::string_view text, std::size_t max_bytes = kMaxJsonBytes);

}  // namespace quorvel::commands
