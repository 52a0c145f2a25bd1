// One line of the test driver's input, {"cmd": NAME, "args": {...}}, and its output lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::invoke {

struct InputLine {
  std::string command;
  std::string args_json;  // the argument object as JSON text ("{}" when absent or null)
};

struct InputLineResult {
  std::optional<InputLine> line;
  std::string error;  // set when `line` is empty
};

InputLineResult parse_input_line(std::string_view text);

bool is_blank_line(std::string_view text);

std::string ok_line(std::string_view value_json);         // {"ok":VALUE}
std::string err_line(std::string_view message);           // {"err":TEXT}
std::string event_line(std::string_view name, std::string_view payload_json);  // {"event":..,"payload":..}

}  // namespace quorvel::invoke
