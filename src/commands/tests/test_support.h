// Calls a command the way the host does and collects its answer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "commands/dispatch.h"
#include "credentials/memory_store.h"

namespace quorvel::commands::testing {

struct MemoryContext {
  std::shared_ptr<credentials::MemoryStoreState> store =
      std::make_shared<credentials::MemoryStoreState>();
  CommandContext context;

  MemoryContext() { context.credentials = credentials::make_memory_store(store); }
};

// Delivers an inline invocation and returns its answer; fails the test unless it was
// answered exactly once before delivery returned.
inline Answer call(const CommandContext& context, std::string name, std::string payload,
                   bool raw = false) {
  auto answers = std::make_shared<std::vector<Answer>>();
  Invocation invocation;
  invocation.name = std::move(name);
  invocation.payload = std::move(payload);
  invocation.raw_payload = raw;
  invocation.resolve = [answers](Answer answer) { answers->push_back(std::move(answer)); };
  deliver_invocation(std::move(invocation), context);
  EXPECT_EQ(answers->size(), 1u);
  return answers->empty() ? Answer::error("<no answer>") : answers->front();
}

}  // namespace quorvel::commands::testing
