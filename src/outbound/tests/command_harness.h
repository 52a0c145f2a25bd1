// Calls network commands in-process with tasks run inline and events recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/dispatch.h"
#include "credentials/memory_store.h"

namespace quorvel::outbound::testing {

using nlohmann::json;

struct Event {
  std::string name;
  json payload;
};

// Runs tasks inline and records events, so that a call returns with its answer.
struct Harness {
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<Event>> events = std::make_shared<std::vector<Event>>();
  commands::CommandContext context;
  std::shared_ptr<credentials::MemoryStoreState> store =
      std::make_shared<credentials::MemoryStoreState>();
  std::shared_ptr<int> store_reads = std::make_shared<int>(0);

  Harness() {
    credentials::CredentialStore memory = credentials::make_memory_store(store);
    context.credentials = memory;
    context.credentials.read = [memory, reads = store_reads](const credentials::Entry& entry) {
      ++*reads;
      return memory.read(entry);
    };
    context.spawn_task = [](std::function<void()> f) { f(); };
    context.hand_back = [](std::function<void()> f) { f(); };
    context.emit_event = [mutex = mutex, events = events](std::string name, std::string payload,
                                                          commands::EventReceipt) {
      std::lock_guard lock(*mutex);
      events->push_back(Event{std::move(name), json::parse(payload)});
    };
  }

  // With `raw`, the arguments' text is sent as a raw bytes payload.
  commands::Answer call(const std::string& name, const json& args, bool raw = false) {
    std::optional<commands::Answer> answer;
    commands::Invocation invocation;
    invocation.name = name;
    invocation.payload = args.dump();
    invocation.raw_payload = raw;
    invocation.resolve = [&answer](commands::Answer a) { answer = std::move(a); };
    commands::deliver_invocation(std::move(invocation), context);
    EXPECT_TRUE(answer);
    return answer.value_or(commands::Answer::error("<no answer>"));
  }

  std::vector<Event> taken() {
    std::lock_guard lock(*mutex);
    return *events;
  }

  // The chunk texts joined, checking that the stream ended with exactly one final event.
  std::string chunks(const std::string& id, const std::string& final_prefix) {
    std::string text;
    std::vector<Event> all = taken();
    EXPECT_FALSE(all.empty());
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      EXPECT_EQ(all[i].name, "llm-chunk-" + id) << i;
      if (all[i].payload.is_string()) text += all[i].payload.get<std::string>();
    }
    if (!all.empty()) {
      EXPECT_EQ(all.back().name, final_prefix + id);
    }
    return text;
  }
};

}  // namespace quorvel::outbound::testing
