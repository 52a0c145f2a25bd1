/*
 * Writes a parsed JSON value as compact text in one recursive walk that appends to a single
 * string, so nested values need no text buffers of their own. Scalars are written directly, arrays
 * in their given order, and objects through a sorted list of pointers that leaves the input
 * unchanged.
 */
#include "outbound/json_canonical.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "commands/json_write.h"

namespace quorvel::outbound {

namespace {

using commands::JsonMember;
using commands::JsonValue;

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";  // the reader refuses numbers out of range, so this is not reached from text
    return;
  }
  char text[32];
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
  // error code needs no check. 100.0 comes out as "100" and gains ".0" below; 1e+30 already shows
  // that it is a float.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  std::string_view written(text, static_cast<std::size_t>(end - text));
  out += written;
  // Keep a float a float: "1.0", not "1".
  if (written.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

}  // namespace

void append_canonical_json(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: out += "null"; return;
    case JsonValue::Kind::Boolean: out += value.boolean ? "true" : "false"; return;
    case JsonValue::Kind::Signed: out += std::to_string(value.signed_value); return;
    case JsonValue::Kind::Unsigned: out += std::to_string(value.unsigned_value); return;
    case JsonValue::Kind::Float: append_float(out, value.float_value); return;
    case JsonValue::Kind::String: commands::append_json_string(out, value.text); return;
    case JsonValue::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i != 0) out += ',';
        append_canonical_json(out, value.items[i]);
      }
      out += ']';
      return;
    case JsonValue::Kind::Object: {
      // Stable sort by key, then keep the last member of each run of equal keys.
      std::vector<const JsonMember*> members;
      members.reserve(value.members.size());
      for (const JsonMember& member : value.members) members.push_back(&member);
      // Stability keeps equal keys in source order, so the last of a run is the latest one.
      // {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3; b:1 is then skipped, leaving {"a":2,"b":3}.
      std::stable_sort(members.begin(), members.end(),
                       [](const JsonMember* a, const JsonMember* b) { return a->key < b->key; });
      out += '{';
      // The index cannot decide the comma: when the member at index 0 is a skipped duplicate, the
      // first one written has a higher index.
      bool first = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1]->key == members[i]->key) continue;
        if (!first) out += ',';
        first = false;
        commands::append_json_string(out, members[i]->key);
        out += ':';
        append_canonical_json(out, members[i]->value);
      }
      out += '}';
      return;
    }
  }
}

std::string canonical_json(const JsonValue& value) {
  std::string out;
  append_canonical_json(out, value);
  return out;
}

}  // namespace quorvel::outbound
