// One call of a command as the host delivers it, and the answer it gets back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/json_value.h"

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
  // The argument object already parsed by the host; when set it is used in place of `payload`
  // and consumed by the call.
  std::optional<JsonValue> parsed_payload;
};

// Hands the resolver its answer and drops it, so that it cannot be called twice.
inline void answer_invocation(Resolver& resolver, Answer answer) {
  Resolver once = std::move(resolver);
  resolver = nullptr;
  if (once) once(std::move(answer));
}

// The rejection of a call whose resolver was destroyed without answering.
inline std::string dropped_answer_message(std::string_view name) {
  return "command `" + std::string(name) + "` ended without an answer";
}

// Wraps `deliver` so that it gets exactly one answer: the first one given to any copy of the
// returned resolver, or, when the last copy is destroyed unanswered (a dropped task, a lost
// closure), dropped_answer_message(name). The last copy may be destroyed on any thread, so
// that rejection is passed to `hand_back` when one is given, which runs it where answers belong.
inline Resolver answer_once(std::string name, Resolver deliver,
                            std::function<void(std::function<void()>)> hand_back = {}) {
  struct Pending {
    std::string name;
    Resolver deliver;
    std::function<void(std::function<void()>)> hand_back;
    ~Pending() {
      if (!deliver) return;
      try {
        auto reject = [deliver = std::move(deliver), message = dropped_answer_message(name)]() {
          deliver(Answer::error(message));
        };
        if (hand_back) {
          hand_back(std::move(reject));
        } else {
          reject();
        }
      } catch (...) {
        // Nothing can be answered while the answer itself cannot be built or handed back.
      }
    }
  };
  auto pending = std::make_shared<Pending>();
  pending->name = std::move(name);
  pending->deliver = std::move(deliver);
  pending->hand_back = std::move(hand_back);
  return [pending](Answer answer) {
    Resolver once = std::move(pending->deliver);
    pending->deliver = nullptr;
    if (once) once(std::move(answer));
  };
}

}  // namespace quorvel::commands
