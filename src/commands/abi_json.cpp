/*
 * Turns a JSON value tree into a flat list of interface nodes and back. A container comes before
 * its children and carries the number of its direct children; each child is followed by its own
 * subtree, so nodes need no links. Writing recurses over the value, while reading moves one
 * position through the list and refuses kinds, counts or depths that do not form a tree.
 */
#include "commands/abi_json.h"

#include "commands/abi_text.h"

namespace quorvel::commands {

namespace {

// The kinds are numbered alike on both sides of the interface.
static_assert(static_cast<std::uint32_t>(JsonValue::Kind::Null) == QUORVEL_JSON_NULL &&
              static_cast<std::uint32_t>(JsonValue::Kind::Boolean) == QUORVEL_JSON_BOOLEAN &&
              static_cast<std::uint32_t>(JsonValue::Kind::Signed) == QUORVEL_JSON_SIGNED &&
              static_cast<std::uint32_t>(JsonValue::Kind::Unsigned) == QUORVEL_JSON_UNSIGNED &&
              static_cast<std::uint32_t>(JsonValue::Kind::Float) == QUORVEL_JSON_FLOAT &&
              static_cast<std::uint32_t>(JsonValue::Kind::String) == QUORVEL_JSON_STRING &&
              static_cast<std::uint32_t>(JsonValue::Kind::Array) == QUORVEL_JSON_ARRAY &&
              static_cast<std::uint32_t>(JsonValue::Kind::Object) == QUORVEL_JSON_OBJECT);

// An object with key a holding the array [1,2] yields four nodes: the object with count 1, the
// array with key a and count 2, then the two numbers with count 0. The root and array items get an
// empty key.
void append_nodes(const JsonValue& value, std::string_view key,
                  std::vector<quorvel_json_node>& out) {
  quorvel_json_node node{};
  node.kind = static_cast<std::uint32_t>(value.kind);
  node.at = value.at;
  node.boolean = value.boolean ? 1 : 0;
  node.signed_value = value.signed_value;
  node.unsigned_value = value.unsigned_value;
  node.float_value = value.float_value;
  node.text = abi_bytes(value.text);
  node.key = abi_bytes(key);
  if (value.kind == JsonValue::Kind::Array) node.count = value.items.size();
  if (value.kind == JsonValue::Kind::Object) node.count = value.members.size();
  out.push_back(node);
  if (value.kind == JsonValue::Kind::Array) {
    for (const JsonValue& item : value.items) append_nodes(item, {}, out);
  } else if (value.kind == JsonValue::Kind::Object) {
    for (const JsonMember& member : value.members) append_nodes(member.value, member.key, out);
  }
}

struct TreeBuilder {
  std::span<const quorvel_json_node> nodes;
  std::size_t next = 0;

  // Reads the subtree at next and leaves next just past it, where the following sibling begins. On
  // false, out may be partly filled.
  bool build(JsonValue& out, std::size_t depth) {
    // The root has depth 0, so a node at kMaxJsonDepth still passes; the limit also bounds the
    // recursion.
    if (next >= nodes.size() || depth > kMaxJsonDepth) return false;
    const quorvel_json_node& node = nodes[next++];
    if (node.kind > static_cast<std::uint32_t>(JsonValue::Kind::Object)) return false;
    out.kind = static_cast<JsonValue::Kind>(node.kind);
    out.at = node.at;
    out.boolean = node.boolean != 0;
    out.signed_value = node.signed_value;
    out.unsigned_value = node.unsigned_value;
    out.float_value = node.float_value;
    out.text.assign(abi_view(node.text));
    // Every child takes a node of its own, so a count beyond the nodes left cannot be met.
    if (node.count > nodes.size() - next) return false;
    if (out.kind == JsonValue::Kind::Array) {
      out.items.resize(node.count);
      for (JsonValue& item : out.items) {
        if (!build(item, depth + 1)) return false;
      }
    } else if (out.kind == JsonValue::Kind::Object) {
      out.members.resize(node.count);
      for (JsonMember& member : out.members) {
        // The key is read before build takes the node, and earlier siblings' subtrees may have
        // used up the nodes that the count check saw.
        if (next >= nodes.size()) return false;
        member.key.assign(abi_view(nodes[next].key));
        if (!build(member.value, depth + 1)) return false;
      }
    } else if (node.count != 0) {
      return false;
    }
    return true;
  }
};

}  // namespace

std::vector<quorvel_json_node> abi_json_nodes(const JsonValue& value) {
  std::vector<quorvel_json_node> nodes;
  append_nodes(value, {}, nodes);
  return nodes;
}

std::optional<JsonValue> json_from_abi_nodes(std::span<const quorvel_json_node> nodes) {
  TreeBuilder builder{nodes};
  JsonValue value;
  // Nodes left over after the root's subtree refuse the whole list; an empty list already fails in
  // build.
  if (!builder.build(value, 0) || builder.next != nodes.size()) return std::nullopt;
  return value;
}

}  // namespace quorvel::commands
