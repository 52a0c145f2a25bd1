/*
 * Turns the payload of one invocation into a JSON value and reads arguments out of it by key, with
 * each failure coming back as a complete message. parse_command_args comes first; a required
 * argument is then looked up through find_arg, which points into args.payload. The value found is
 * moved out or given to a reader that may change it, so a key is meant to be read once.
 */
#include "commands/arguments.h"

#include <algorithm>

namespace quorvel::commands {

namespace {

// Empty text counts as blank too, since all_of holds for an empty range.
bool is_json_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

std::string command_not_found_message(std::string_view command) {
  std::string message = "Command ";
  message += command;
  message += " not found";
  return message;
}

std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view detail) {
  std::string message = "invalid args `";
  message += key;
  message += "` for command `";
  message += command;
  message += "`: ";
  message += detail;
  return message;
}

ParsedArgs parse_command_args(std::string_view command, std::string_view payload, bool raw) {
  ParsedArgs parsed;
  CommandArgs args;
  // Only a view of the name: the caller's string must outlive the returned args.
  args.command = command;
  args.raw_payload = raw;
  // Raw bytes are not parsed, so this step cannot fail; find_arg rejects the call once a command
  // asks for a key, and a command that reads no key still runs.
  if (raw) {
    parsed.args = std::move(args);
    return parsed;
  }
  ParsedPayload value = parse_command_payload(command, payload);
  if (!value.value) {
    parsed.error = std::move(value.error);
    return parsed;
  }
  args.payload = std::move(*value.value);
  parsed.args = std::move(args);
  return parsed;
}

ParsedPayload parse_command_payload(std::string_view command, std::string_view payload) {
  ParsedPayload parsed;
  if (is_json_blank(payload)) {
    parsed.value.emplace().kind = JsonValue::Kind::Object;
    return parsed;
  }
  JsonParseResult json = parse_json(payload);
  if (!json.value) {
    parsed.error = "invalid args for command `" + std::string(command) + "`: " + json.error;
    return parsed;
  }
  parsed.value = std::move(json.value);
  return parsed;
}

ReadError find_arg(CommandArgs& args, std::string_view key, JsonValue*& out) {
  if (args.raw_payload) {
    return invalid_args_message(args.command, key,
                                "command `" + std::string(args.command) +
                                    "` expected a value for key `" + std::string(key) +
                                    "` but the call used a raw bytes payload");
  }
  out = find_last_member(args.payload, key);
  if (out == nullptr) {
    return invalid_args_message(args.command, key,
                                "command `" + std::string(args.command) +
                                    "` missing required key `" + std::string(key) + "`");
  }
  return std::nullopt;
}

ReadError arg_string(CommandArgs& args, std::string_view key, std::string& out) {
  return arg_with<std::string>(args, key, read_string, out);
}

ReadError arg_optional_string(CommandArgs& args, std::string_view key,
                              std::optional<std::string>& out) {
  out.reset();
  // With raw bytes the lookup is skipped, so that arg_string below reports them instead of the
  // argument passing as absent.
  if (!args.raw_payload) {
    const JsonValue* value = find_last_member(args.payload, key);
    // The last duplicate decides: {"k":"a","k":null} gives no value.
    if (value == nullptr || value->is_null()) return std::nullopt;
  }
  std::string text;
  if (ReadError err = arg_string(args, key, text)) return err;
  out = std::move(text);
  return std::nullopt;
}

ReadError arg_json(CommandArgs& args, std::string_view key, JsonValue& out) {
  JsonValue* value = nullptr;
  if (ReadError err = find_arg(args, key, value)) return err;
  out = std::move(*value);
  return std::nullopt;
}

}  // namespace quorvel::commands
