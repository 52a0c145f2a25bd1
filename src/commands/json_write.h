// Compact JSON output: no white space between tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/json_value.h"

namespace quorvel::commands {

// Appends `text` as a JSON string. Ill-formed UTF-8 is written as U+FFFD, so the output is
// always valid JSON.
void append_json_string(std::string& out, std::string_view text);

void append_json_string_array(std::string& out, const std::vector<std::string>& items);

std::string json_string(std::string_view text);

// Replaces `text` with prefix + its JSON string form + suffix, reusing text's buffer (no second
// copy of a large text).
void json_string_in_place(std::string& text, std::string_view prefix, std::string_view suffix);

// The same for text that is known to be well-formed UTF-8 (the renderer's HTML): it is not
// checked again.
void well_formed_json_string_in_place(std::string& text, std::string_view prefix,
                                      std::string_view suffix);

// Writes a parsed value back as compact JSON; members keep their order, duplicates included.
void append_json_value(std::string& out, const JsonValue& value);

// Builds one JSON object with its keys in the order in which they are added.
struct JsonObjectWriter {
  std::string& out;
  bool first = true;

  explicit JsonObjectWriter(std::string& target) : out(target) { out += '{'; }
  JsonObjectWriter& key(std::string_view name);
  JsonObjectWriter& string(std::string_view name, std::string_view value);
  JsonObjectWriter& strings(std::string_view name, const std::vector<std::string>& values);
  JsonObjectWriter& unsigned_number(std::string_view name, std::uint64_t value);
  JsonObjectWriter& boolean(std::string_view name, bool value);
  void close() { out += '}'; }
};

}  // namespace quorvel::commands
