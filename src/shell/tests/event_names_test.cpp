/*
 * Checks which event names are accepted and how `EventListeners` tracks them by handler id.
 */
#include "shell/event_names.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(EventNames, AllowedCharacters) {
  // One character is enough, and a name may consist of punctuation alone.
  for (const char* name : {"llm-chunk-abc123", "llm-done-X_1", "a/b:c", "Z", "0", "-", "_:/"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
    EXPECT_TRUE(event_name_error(name).empty());
  }
  // The empty name, the dot and letters outside ASCII are refused along with quotes, spaces and
  // line breaks.
  for (const char* name : {"", "llm chunk", "llm.done", "a\"b", "事件", "a\nb", "a'b", "a)b",
                           "llm-chunk-é", "a\\b", "a;b"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
    EXPECT_TRUE(event_name_error(name).starts_with("invalid event name: "));
  }
}

TEST(EventListeners, ListenUnlistenAndClear) {
  EventListeners listeners;
  EXPECT_FALSE(listeners.has_listener("llm-done-1"));
  listeners.listen(1, "llm-done-1");
  listeners.listen(2, "llm-done-1");
  listeners.listen(3, "llm-chunk-1");
  EXPECT_TRUE(listeners.has_listener("llm-done-1"));
  // Two ids listen to the same name, so it must stay live until the second one is removed as well.
  listeners.unlisten(1);
  EXPECT_TRUE(listeners.has_listener("llm-done-1"));
  listeners.unlisten(2);
  EXPECT_FALSE(listeners.has_listener("llm-done-1"));
  EXPECT_TRUE(listeners.has_listener("llm-chunk-1"));
  // Removing an unknown id does nothing. Id 3 is still registered, so `clear` has something to
  // remove.
  listeners.unlisten(99);
  listeners.clear();
  EXPECT_EQ(listeners.size(), 0u);
  EXPECT_FALSE(listeners.has_listener("llm-chunk-1"));
}

}  // namespace
}  // namespace quorvel::shell
