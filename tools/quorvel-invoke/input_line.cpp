/*
 * Converts between the driver's text lines and its data. Parsing checks the JSON, then the object,
 * then its two members, and the first failure decides the error text. The builders put JSON
 * together by hand, escaping plain text but inserting values as they are. Both write functions end
 * in one loop that gathers pieces into a single system call and resumes after partial writes.
 */
#include "input_line.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>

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
    // An absent and a null `args` both become an empty object, so a parsed line carries an object
    // in either case.
    line.args.kind = JsonValue::Kind::Object;
  } else if (args->is_object()) {
    line.args = std::move(*args);
  } else {
    result.error = "invalid input line: `args` must be a JSON object";
    return result;
  }
  // Set only after the last check, so each early return leaves `line` empty beside its error.
  result.line = std::move(line);
  return result;
}

bool is_blank_line(std::string_view text) {
  // Also true for an empty text, as all_of finds nothing to refuse.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string ok_line(std::string_view value_json) {
  std::string out = "{\"ok\":";
  // Inserted unescaped, so the caller must pass finished JSON.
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

namespace {

// Writes every piece in order, going on after a partial write.
bool write_pieces(int fd, std::span<std::string_view> pieces) {
  // One call takes up to four pieces; further ones wait for the next round.
  std::array<iovec, 4> vectors{};
  std::size_t first = 0;
  while (first < pieces.size()) {
    std::size_t count = 0;
    for (std::size_t i = first; i < pieces.size() && count < vectors.size(); ++i, ++count) {
      // iovec has no const form, but writev only reads from the buffers.
      vectors[count].iov_base = const_cast<char*>(pieces[i].data());
      vectors[count].iov_len = pieces[i].size();
    }
    ssize_t written = ::writev(fd, vectors.data(), static_cast<int>(count));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    auto left = static_cast<std::size_t>(written);
    // Skips the pieces that went out whole. With pieces of 6, 100 and 2 bytes and 50 written, the
    // first is passed, left becomes 44, and the second is cut to its last 56 bytes. The >= also
    // passes empty pieces, which could otherwise never be finished.
    while (first < pieces.size() && left >= pieces[first].size()) {
      left -= pieces[first].size();
      ++first;
    }
    if (first < pieces.size()) pieces[first].remove_prefix(left);
  }
  return true;
}

}  // namespace

bool write_output_line(int fd, std::string_view line) {
  std::array<std::string_view, 2> pieces = {line, "\n"};
  return write_pieces(fd, pieces);
}

bool write_answer_line(int fd, const commands::Answer& answer) {
  if (!answer.ok) return write_output_line(fd, err_line(answer.text));
  // Gives the bytes of ok_line plus a line feed, without first joining a large value into a new
  // string.
  std::array<std::string_view, 3> pieces = {"{\"ok\":", answer.text, "}\n"};
  return write_pieces(fd, pieces);
}

}  // namespace quorvel::invoke
