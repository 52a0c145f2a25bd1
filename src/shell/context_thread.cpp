/*
 * Runs the caller's build function on a new thread with a stack of fixed size and returns its
 * context or an error text. The thread writes through pointers into the caller's stack frame, so
 * the join must come before the return. That join also makes the result readable without a lock.
 */
#include "shell/context_thread.h"

#include <pthread.h>

#include <cstring>

#include "runtime/stack_guard.h"

namespace quorvel::shell {
namespace {

struct ThreadJob {
  const std::function<config::AppContext()>* build;
  ContextBuild* result;
};

void* run_build(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  runtime::guard_this_thread("gen-context");
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &job->result->stack_size);
    pthread_attr_destroy(&attr);
  }
  // An exception that left the thread's start function would end the process, so each kind becomes
  // text here.
  try {
    job->result->context.emplace((*job->build)());
  } catch (const std::exception& error) {
    job->result->build_error = error.what();
  } catch (...) {
    job->result->build_error = "unknown failure";
  }
  return nullptr;
}

}  // namespace

ContextBuild build_context_on_thread(const std::function<config::AppContext()>& build) {
  ContextBuild result;
  ThreadJob job{&build, &result};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The pthread calls return their error number and do not set errno.
  int status = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attr, run_build, &job);
  pthread_attr_destroy(&attr);
  if (status != 0) {
    result.start_error = std::strerror(status);
    return result;
  }
  pthread_join(thread, nullptr);
  // Covers an exception whose message is empty, which would otherwise leave no sign of failure.
  if (!result.context && result.build_error.empty()) result.build_error = "no context was built";
  return result;
}

}  // namespace quorvel::shell
