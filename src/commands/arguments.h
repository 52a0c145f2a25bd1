// Decoding of one invocation's arguments by key, with the framework's rejection texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/json_value.h"
#include "commands/value_readers.h"

namespace quorvel::commands {

// The parsed payload of one invocation. A key given twice at this level takes its last value.
// Decoding an argument consumes its value.
struct CommandArgs {
  std::string_view command;
  JsonValue payload;  // an object in the usual case
  bool raw_payload = false;
};

// Parses an invocation's payload; fails with the framework's text naming the command.
struct ParsedArgs {
  std::optional<CommandArgs> args;
  std::string error;
};
ParsedArgs parse_command_args(std::string_view command, std::string_view payload, bool raw);

// The JSON payload text as a value (blank text reads as an empty object), for a host that
// hands the command layer its arguments parsed; fails with the same text as parse_command_args.
struct ParsedPayload {
  std::optional<JsonValue> value;
  std::string error;
};
ParsedPayload parse_command_payload(std::string_view command, std::string_view payload);

// "Command NAME not found".
std::string command_not_found_message(std::string_view command);

// "invalid args `KEY` for command `COMMAND`: DETAIL".
std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view detail);

// Each decoder returns the whole rejection text on failure.
ReadError arg_string(CommandArgs& args, std::string_view key, std::string& out);
// Absent or null: no value.
ReadError arg_optional_string(CommandArgs& args, std::string_view key,
                              std::optional<std::string>& out);
// Any JSON value, copied as it is.
ReadError arg_json(CommandArgs& args, std::string_view key, JsonValue& out);

// A required argument read by a record or value reader.
template <class T>
ReadError arg_with(CommandArgs& args, std::string_view key, ReadError (*reader)(JsonValue&, T&),
                   T& out);

// The value for `key`, or the rejection text when it is missing or the payload is raw bytes.
ReadError find_arg(CommandArgs& args, std::string_view key, JsonValue*& out);

template <class T>
ReadError arg_with(CommandArgs& args, std::string_view key, ReadError (*reader)(JsonValue&, T&),
                   T& out) {
  JsonValue* value = nullptr;
  if (ReadError err = find_arg(args, key, value)) return err;
  if (ReadError err = reader(*value, out)) return invalid_args_message(args.command, key, *err);
  return std::nullopt;
}

}  // namespace quorvel::commands
