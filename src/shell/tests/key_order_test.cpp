#include "shell/key_order.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

using Verdict = KeyOrder::Verdict;
using Key = KeyOrder::Key;

constexpr int kPress = 8;
constexpr int kRelease = 9;

// The n-th key event of a run of typing: presses and releases in turn, 5 ms apart.
Key nth_key(int n) {
  return {n % 2 == 0 ? kPress : kRelease, static_cast<std::uint32_t>(1000 + 5 * n),
          static_cast<std::uint16_t>(38 + n / 2 % 20)};
}

KeyOrder with_keys_sent(int keys) {
  KeyOrder order;
  for (int i = 0; i < keys; ++i) EXPECT_TRUE(order.key_sent(nth_key(i)));
  return order;
}

TEST(KeyOrder, AClickWaitsUntilThePageHasSeenEveryKeySentBeforeIt) {
  KeyOrder order = with_keys_sent(3);
  ASSERT_TRUE(order.keys_in_flight());
  order.start_wait(0);
  EXPECT_EQ(order.page_count(1, 0, false, 10), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, 0, false, 20), Verdict::Wait);
  EXPECT_EQ(order.page_count(3, 0, false, 30), Verdict::Release);
  EXPECT_FALSE(order.keys_in_flight());
  // Keys sent after the click are checked at the next click.
  order.key_sent(nth_key(3));
  EXPECT_TRUE(order.keys_in_flight());
}

TEST(KeyOrder, ASlowPageIsWaitedForAsLongAsItKeepsSeeingKeys) {
  KeyOrder order = with_keys_sent(4);
  order.start_wait(0);
  for (std::uint64_t seen = 0; seen < 4; ++seen) {
    const std::int64_t now = static_cast<std::int64_t>(seen) * (KeyOrder::kStallMs - 1);
    EXPECT_EQ(order.page_count(seen, 0, false, now), Verdict::Wait) << seen;
  }
  EXPECT_EQ(order.page_count(4, 0, false, 4 * KeyOrder::kStallMs), Verdict::Release);
}

TEST(KeyOrder, TheStallIsTimedFromTheLastKeyThePageSaw) {
  KeyOrder order = with_keys_sent(4);
  order.start_wait(0);
  EXPECT_EQ(order.page_count(1, 0, false, 2000), Verdict::Wait);
  // Silent since 2000: a stall only once kStallMs have passed since then.
  EXPECT_EQ(order.page_count(1, 0, false, KeyOrder::kStallMs + 10), Verdict::Wait);
  EXPECT_EQ(order.page_count(1, 0, false, 2000 + KeyOrder::kStallMs - 1), Verdict::Wait);
  EXPECT_EQ(order.page_count(1, 0, false, 2000 + KeyOrder::kStallMs), Verdict::Stalled);
}

TEST(KeyOrder, AKeyHandedBackIsNotCountedAgainHoweverManyKeysCameBetween) {
  for (int between : {0, 1, 4, 5, 40, 500}) {
    SCOPED_TRACE(between);
    KeyOrder order;
    const Key shift{kPress, 999, 50};
    EXPECT_TRUE(order.key_sent(shift));
    for (int i = 0; i < between; ++i) order.key_sent(nth_key(i));
    // The page leaves the shift press unhandled; WebKit hands it back to the view.
    EXPECT_TRUE(order.handed_back(shift));
    EXPECT_FALSE(order.key_sent(shift));
    order.start_wait(0);
    // The page has seen each key once: the click goes at once, no stall.
    const auto all = static_cast<std::uint64_t>(between + 1);
    EXPECT_EQ(order.page_count(all, 0, false, 1), Verdict::Release);
  }
}

TEST(KeyOrder, AKeySeenByThePageIsForgottenAndTheSameKeysTypedAgainCount) {
  KeyOrder order = with_keys_sent(2);
  order.start_wait(0);
  ASSERT_EQ(order.page_count(2, 0, false, 1), Verdict::Release);
  EXPECT_FALSE(order.handed_back(nth_key(0)));
  // Only a key not yet seen can come back; one that happens to look the same later is new.
  EXPECT_TRUE(order.key_sent(nth_key(0)));
  EXPECT_TRUE(order.keys_in_flight());
}

TEST(KeyOrder, KeysThePageNeverCountsHoldAClickOnlyOnce) {
  struct Case {
    const char* name;
    bool frame_focused;
    std::int64_t answered_at;
    Verdict verdict;
  };
  for (const Case& c :
       {Case{"typed into a frame", true, 5, Verdict::Release},
        Case{"kept by an input method", false, 2 + KeyOrder::kStallMs, Verdict::Stalled}}) {
    SCOPED_TRACE(c.name);
    KeyOrder order = with_keys_sent(5);
    order.start_wait(0);
    EXPECT_EQ(order.page_count(2, 0, false, 1), Verdict::Wait);
    EXPECT_EQ(order.page_count(2, 0, c.frame_focused, c.answered_at), c.verdict);
    // The page's count is taken as the shell's from then on: the next key and its click pass
    // once the page has seen that one key.
    order.key_sent(nth_key(5));
    ASSERT_TRUE(order.keys_in_flight());
    order.start_wait(c.answered_at);
    EXPECT_EQ(order.page_count(2, 0, false, c.answered_at + 1), Verdict::Wait);
    EXPECT_EQ(order.page_count(3, 0, false, c.answered_at + 2), Verdict::Release);
  }
}

TEST(KeyOrder, AKeyBehindAHeldClickWaitsUntilThePageHasSeenTheClicksRelease) {
  KeyOrder order = with_keys_sent(2);
  order.start_wait(0);
  ASSERT_EQ(order.page_count(2, 4, false, 1), Verdict::Release);
  // The held click goes on, keys behind it: its release is handed over first.
  order.release_sent();
  ASSERT_TRUE(order.releases_in_flight());
  order.start_wait(2);
  EXPECT_EQ(order.page_count(2, 4, false, 3), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, 5, false, 4), Verdict::Release);
  EXPECT_FALSE(order.releases_in_flight());
  // A second held click later counts from the page's count then.
  order.release_sent();
  order.start_wait(5);
  EXPECT_EQ(order.page_count(2, 5, false, 6), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, 6, false, 7), Verdict::Release);
}

TEST(KeyOrder, AReleaseThePageNeverSeesHoldsTheKeysOnlyUntilTheStallOrAFrameHasTheFocus) {
  for (bool frame_focused : {false, true}) {
    SCOPED_TRACE(frame_focused);
    KeyOrder order;
    order.start_wait(0);
    ASSERT_EQ(order.page_count(0, 3, false, 0), Verdict::Release);
    order.release_sent();
    order.start_wait(0);
    EXPECT_EQ(order.page_count(0, 3, false, 1), Verdict::Wait);
    const std::int64_t later = frame_focused ? 2 : 1 + KeyOrder::kStallMs;
    EXPECT_EQ(order.page_count(0, 3, frame_focused, later),
              frame_focused ? Verdict::Release : Verdict::Stalled);
    EXPECT_FALSE(order.releases_in_flight());
  }
}

TEST(KeyOrder, ANewDocumentCountsFromNothing) {
  KeyOrder order = with_keys_sent(7);
  order.release_sent();
  order.page_replaced();
  EXPECT_FALSE(order.keys_in_flight());
  EXPECT_FALSE(order.releases_in_flight());
  // A key of the old document handed back now is still no new key.
  EXPECT_FALSE(order.key_sent(nth_key(6)));
  order.key_sent(nth_key(7));
  order.key_sent(nth_key(8));
  order.start_wait(0);
  EXPECT_EQ(order.page_count(1, 0, false, 1), Verdict::Wait);
  EXPECT_EQ(order.page_count(2, 0, false, 2), Verdict::Release);
}

}  // namespace
}  // namespace quorvel::shell
