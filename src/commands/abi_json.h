// A parsed JSON value across the network module's C interface: laid out as preorder nodes that
// point into the value's own strings, and built back into a value of the receiving side.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/json_value.h"
#include "commands/network_module_abi.h"

namespace quorvel::commands {

// The nodes of `value`; they point into it and are valid while it is unchanged.
std::vector<quorvel_json_node> abi_json_nodes(const JsonValue& value);

// The value that `nodes` lay out, or empty when they are not one well-formed tree (a count past
// the end, nodes left over, nesting deeper than kMaxJsonDepth, an unknown kind).
std::optional<JsonValue> json_from_abi_nodes(std::span<const quorvel_json_node> nodes);

}  // namespace quorvel::commands
