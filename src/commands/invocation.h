// One call of a command as the host delivers it, and the answer it gets back.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace quorvel::commands {

// A command's answer: a compact JSON value, or one message string that rejects the call.
struct Answer {
  bool ok = true;
  std::string text;  // ok: the JSON text of the value; otherwise the message

  static Answer value(std::string json) { return Answer{true, std::move(json)}; }
  static Answer null() { return Answer{true, "null"}; }
  static Answer error(std::string message) { return Answer{false, std::move(message)}; }
  bool operator==(const Answer&) const = default;
};

using Resolver = std::function<void(Answer)>;

struct Invocation {
  std::string name;
  // JSON text of the argument object (empty text reads as an empty object), or raw bytes
  // when `raw_payload` is set; no command takes raw bytes.
  std::string payload;
  bool raw_payload = false;
  // Called exactly once with the answer, on the thread that delivered the invocation.
  Resolver resolve;
};

// Hands the resolver its answer and drops it, so that it cannot be called twice.
inline void answer_invocation(Resolver& resolver, Answer answer) {
  Resolver once = std::move(resolver);
  resolver = nullptr;
  if (once) once(std::move(answer));
}

}  // namespace quorvel::commands
