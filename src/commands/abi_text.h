// Texts across the network module's C interface (commands/network_module_abi.h): byte spans of
// this side's strings, and sinks that copy the other side's texts into strings of this side.
#pragma once

#include <string>
#include <string_view>

#include "commands/network_module_abi.h"

namespace quorvel::commands {

inline quorvel_bytes abi_bytes(std::string_view text) { return {text.data(), text.size()}; }

inline std::string_view abi_view(quorvel_bytes bytes) {
  return bytes.size == 0 ? std::string_view() : std::string_view(bytes.data, bytes.size);
}

// A string filled in by the other side. A copy that could not be made leaves `failed` set.
struct AbiText {
  std::string text;
  bool failed = false;

  quorvel_text_sink sink() { return {this, &AbiText::put}; }

  static void put(void* self, quorvel_bytes bytes) noexcept {
    auto* target = static_cast<AbiText*>(self);
    try {
      target->text.append(abi_view(bytes));
    } catch (...) {
      target->failed = true;
    }
  }
};

// Puts `text` into a sink of the other side.
inline void abi_put(quorvel_text_sink sink, std::string_view text) noexcept {
  if (sink.put != nullptr) sink.put(sink.self, abi_bytes(text));
}

}  // namespace quorvel::commands
