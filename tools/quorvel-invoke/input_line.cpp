#include "input_line.h"

#include <algorithm>

#include "commands/json_value.h"
#include "commands/json_write.h"

namespace quorvel::invoke {

using commands::JsonValue;

InputLineResult parse_input_line(std::string_view text) {
  InputLineResult result;
  commands::JsonParseResult parsed = commands::parse_json(text);
  if (!parsed.value) {
    result.error = "invalid input line: " + parsed.error;
    return result;
  }
  JsonValue& root = *parsed.value;
  if (!root.is_object()) {
    result.error = "invalid input line: expected a JSON object";
    return result;
  }
  const JsonValue* cmd = commands::find_last_member(root, "cmd");
  if (cmd == nullptr || !cmd->is_string()) {
    result.error = "invalid input line: `cmd` must be a string";
    return result;
  }
  InputLine line;
  line.command = std::move(cmd->text);
  JsonValue* args = commands::find_last_member(root, "args");
  if (args == nullptr || args->is_null()) {
    line.args.kind = JsonValue::Kind::Object;
  } else if (args->is_object()) {
    line.args = std::move(*args);
  } else {
    result.error = "invalid input line: `args` must be a JSON object";
    return result;
  }
  result.line = std::move(line);
  return result;
}

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string ok_line(std::string_view value_json) {
  std::string out = "{\"ok\":";
  out += value_json;
  out += '}';
  return out;
}

std::string err_line(std::string_view message) {
  std::string out = "{\"err\":";
  commands::append_json_string(out, message);
  out += '}';
  return out;
}

std::string event_line(std::string_view name, std::string_view payload_json) {
  std::string out = "{\"event\":";
  commands::append_json_string(out, name);
  out += ",\"payload\":";
  out += payload_json;
  out += '}';
  return out;
}

void write_answer_line(std::FILE* out, const commands::Answer& answer) {
  if (answer.ok) {
    std::fputs("{\"ok\":", out);
    std::fwrite(answer.text.data(), 1, answer.text.size(), out);
    std::fputs("}\n", out);
  } else {
    const std::string line = err_line(answer.text) + '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fflush(out);
}

}  // namespace quorvel::invoke
