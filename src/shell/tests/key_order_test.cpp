#include "shell/key_order.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

using Verdict = KeyOrder::Verdict;

KeyOrder with_keys_sent(int keys) {
  KeyOrder order;
  for (int i = 0; i < keys; ++i) order.key_sent();
  return order;
}

TEST(KeyOrder, AClickWaitsUntilThePageHasSeenEveryKeySentBeforeIt) {
  KeyOrder order = with_keys_sent(3);
  ASSERT_TRUE(order.keys_in_flight());
  order.start_wait(0);
  EXPECT_EQ(order.page_count(1, false, 10), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, false, 20), Verdict::Wait);
  EXPECT_EQ(order.page_count(3, false, 30), Verdict::Release);
  EXPECT_FALSE(order.keys_in_flight());
  // Keys sent after the click are checked at the next click.
  order.key_sent();
  EXPECT_TRUE(order.keys_in_flight());
}

TEST(KeyOrder, ASlowPageIsWaitedForAsLongAsItKeepsSeeingKeys) {
  KeyOrder order = with_keys_sent(4);
  order.start_wait(0);
  for (std::uint64_t seen = 0; seen < 4; ++seen) {
    const std::int64_t now = static_cast<std::int64_t>(seen) * (KeyOrder::kStallMs - 1);
    EXPECT_EQ(order.page_count(seen, false, now), Verdict::Wait) << seen;
  }
  EXPECT_EQ(order.page_count(4, false, 4 * KeyOrder::kStallMs), Verdict::Release);
}

TEST(KeyOrder, KeysThePageNeverCountsHoldAClickOnlyOnce) {
  struct Case {
    const char* name;
    bool frame_focused;
    std::int64_t answered_at;
  };
  for (const Case& c : {Case{"typed into a frame", true, 5},
                        Case{"kept by an input method", false, 1 + KeyOrder::kStallMs}}) {
    SCOPED_TRACE(c.name);
    KeyOrder order = with_keys_sent(5);
    order.start_wait(0);
    EXPECT_EQ(order.page_count(2, false, 1), Verdict::Wait);
    EXPECT_EQ(order.page_count(2, c.frame_focused, c.answered_at), Verdict::Release);
    // The page's count is taken as the shell's from then on: the next key and its click pass
    // once the page has seen that one key.
    order.key_sent();
    ASSERT_TRUE(order.keys_in_flight());
    order.start_wait(c.answered_at);
    EXPECT_EQ(order.page_count(2, false, c.answered_at + 1), Verdict::Wait);
    EXPECT_EQ(order.page_count(3, false, c.answered_at + 2), Verdict::Release);
  }
}

TEST(KeyOrder, ANewDocumentCountsFromNothing) {
  KeyOrder order = with_keys_sent(7);
  order.page_replaced();
  EXPECT_FALSE(order.keys_in_flight());
  order.key_sent();
  order.key_sent();
  order.start_wait(0);
  EXPECT_EQ(order.page_count(1, false, 1), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, false, 2), Verdict::Release);
}

}  // namespace
}  // namespace quorvel::shell
