/*
 * Looks an invocation up by name, runs the matching body and hands its answer to the resolver.
 * deliver_invocation is the outer entry: it goes through dispatch_with_table, which runs the body
 * at once or passes it to start_task, and it rejects a name that the table lacks. On both ways
 * run_command decodes the arguments and turns standard exceptions into rejections.
 */
#include "commands/dispatch.h"

#include <exception>
#include <memory>
#include <utility>

namespace quorvel::commands {

namespace {

Answer run_command(const CommandEntry& entry, Invocation& invocation,
                   const CommandContext& context) {
  try {
    ParsedArgs parsed;
    if (invocation.parsed_payload) {
      // The args only view invocation.name, so the invocation must outlive the body's run.
      parsed.args = CommandArgs{invocation.name, std::move(*invocation.parsed_payload), false};
      invocation.parsed_payload.reset();
    } else {
      parsed = parse_command_args(invocation.name, invocation.payload, invocation.raw_payload);
    }
    if (!parsed.args) return Answer::error(parsed.error);
    return entry.body(*parsed.args, context);
  } catch (const std::exception& ex) {
    return Answer::error("command `" + invocation.name + "` failed: " + ex.what());
  }
}

void start_task(const CommandEntry& entry, Invocation& invocation, const CommandContext& context,
                const std::function<void(std::function<void()>)>& spawn) {
  // Shared by both closures below, so the name, payload and resolver live until the answer is
  // delivered, however often the closures are copied.
  auto owned = std::make_shared<Invocation>(std::move(invocation));
  // A task that the executor drops, or whose answer is lost on the way back, still answers.
  owned->resolve = answer_once(owned->name, std::move(owned->resolve), context.hand_back);
  if (!spawn || !context.hand_back) {
    answer_invocation(owned->resolve,
                      Answer::error("command `" + owned->name + "` cannot start: no task runner"));
    return;
  }
  // Entry and context are captured by copy because the task can outlive the references given to
  // this call.
  spawn([entry, owned, context] {
    Answer answer = run_command(entry, *owned, context);
    context.hand_back([owned, answer = std::move(answer)]() mutable {
      answer_invocation(owned->resolve, std::move(answer));
    });
  });
}

}  // namespace

bool dispatch_with_table(std::span<const CommandEntry> table, Invocation& invocation,
                         const CommandContext& context) {
  const CommandEntry* entry = nullptr;
  for (const CommandEntry& candidate : table) {
    if (candidate.name == invocation.name) {
      entry = &candidate;
      break;
    }
  }
  // Nothing has been moved yet, so the caller still has the name and resolver for its own
  // rejection.
  if (entry == nullptr) return false;
  if (entry->mode == RunMode::Task) {
    start_task(*entry, invocation, context, context.spawn_task);
    return true;
  }
  // Without both a store lane and a way back, a Store command runs inline below.
  if (entry->mode == RunMode::Store && context.spawn_store_task && context.hand_back) {
    start_task(*entry, invocation, context, context.spawn_store_task);
    return true;
  }
  Invocation owned = std::move(invocation);
  Answer answer = run_command(*entry, owned, context);
  answer_invocation(owned.resolve, std::move(answer));
  return true;
}

bool dispatch_command(Invocation& invocation, const CommandContext& context) {
  return dispatch_with_table(command_table(), invocation, context);
}

bool dispatch_command_entry(Invocation& invocation, const CommandContext& context) {
  return dispatch_command(invocation, context);
}

void deliver_invocation(Invocation invocation, const CommandContext& context) {
  if (dispatch_command_entry(invocation, context)) return;
  answer_invocation(invocation.resolve, Answer::error(command_not_found_message(invocation.name)));
}

}  // namespace quorvel::commands
