// JSON written out again for sending: compact, the keys of every object in ascending byte order
// at every depth, a repeated key keeping its last value, integers exact, other numbers as the
// shortest text that reads back as the same 64-bit float.
#pragma once

#include <string>

#include "commands/json_value.h"

namespace quorvel::outbound {

void append_canonical_json(std::string& out, const commands::JsonValue& value);
std::string canonical_json(const commands::JsonValue& value);

}  // namespace quorvel::outbound
