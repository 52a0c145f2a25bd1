// One line of the test driver's input, {"cmd": NAME, "args": {...}}, and its output lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/invocation.h"
#include "commands/json_value.h"

namespace quorvel::invoke {

struct InputLine {
  std::string command;
  commands::JsonValue args;  // the argument object (empty when absent or null)
};

struct InputLineResult {
  std::optional<InputLine> line;
  std::string error;  // set when `line` is empty
};

InputLineResult parse_input_line(std::string_view text);

bool is_blank_line(std::string_view text);

std::string ok_line(std::string_view value_json);  // {"ok":VALUE}
std::string err_line(std::string_view message);    // {"err":TEXT}
std::string event_line(std::string_view name,
                       std::string_view payload_json);  // {"event":..,"payload":..}

// Write `line` and a line feed to `fd` in one call where the descriptor takes it all; false
// when the descriptor refuses the bytes.
bool write_output_line(int fd, std::string_view line);

// Writes the answer's line; a value is written from the answer's own text.
bool write_answer_line(int fd, const commands::Answer& answer);

}  // namespace quorvel::invoke
