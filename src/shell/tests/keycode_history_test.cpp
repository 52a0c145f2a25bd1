#include "shell/keycode_history.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

constexpr std::uint16_t kSpare = 8;
constexpr std::uint32_t kFirst = 0x1007b2c;   // 第
constexpr std::uint32_t kSecond = 0x1004e00;  // 一

TEST(KeycodeHistory, AKeyIsReadAsItsKeycodeMeantAtItsTime) {
  // A spare keycode mapped to one character, its key pressed, then mapped away and to the next.
  KeycodeHistory history;
  history.mapped(100, kSpare, kFirst, true);
  history.mapped(103, kSpare, 0, true);
  history.mapped(104, kSpare, kSecond, true);
  history.mapped(107, kSpare, 0, true);
  struct Case {
    std::uint32_t time;
    std::optional<std::uint32_t> symbol;
  };
  for (const Case& c : {Case{100, kFirst}, Case{101, kFirst}, Case{105, kSecond},
                        // The newest mapping: GDK reads it so itself.
                        Case{108, std::nullopt},
                        // Before anything noted, and another keycode: nothing known.
                        Case{99, std::nullopt}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(history.symbol_at(kSpare, c.time), c.symbol);
  }
  EXPECT_EQ(history.symbol_at(kSpare + 1, 101), std::nullopt);
}

TEST(KeycodeHistory, AMappingAwayInTheKeysOwnMillisecondCameAfterIt) {
  KeycodeHistory history;
  history.mapped(200, kSpare, kFirst, true);
  history.mapped(199, kSpare + 1, kSecond, true);
  history.mapped(201, kSpare, 0, true);
  history.mapped(202, kSpare, kSecond, true);
  EXPECT_EQ(history.symbol_at(kSpare, 201), kFirst);
  // Mapped away a millisecond before the key: the key meant nothing.
  history.mapped(205, kSpare, 0, true);
  history.mapped(207, kSpare, kFirst, true);
  EXPECT_EQ(history.symbol_at(kSpare, 206), 0u);
}

TEST(KeycodeHistory, KeysWhoseSymbolDependsOnTheModifiersAreLeftToGdk) {
  // A layout switched: the keycode holds a symbol per level, which GDK reads with the modifiers.
  KeycodeHistory history;
  history.mapped(300, 38, 'a', false);
  history.mapped(310, 38, 'q', false);
  EXPECT_EQ(history.symbol_at(38, 305), std::nullopt);
}

TEST(KeycodeHistory, AnOldMappingIsNotTrusted) {
  KeycodeHistory history;
  history.mapped(1000, kSpare, kFirst, true);
  history.mapped(1000 + KeycodeHistory::kFreshMs + 50, kSpare, kSecond, true);
  EXPECT_EQ(history.symbol_at(kSpare, 1000 + KeycodeHistory::kFreshMs + 10), std::nullopt);
  EXPECT_EQ(history.symbol_at(kSpare, 1010), kFirst);
}

TEST(KeycodeHistory, ServerTimesThatWrapStillOrder) {
  KeycodeHistory history;
  history.mapped(0xFFFFFFF0u, kSpare, kFirst, true);
  history.mapped(0x00000005u, kSpare, kSecond, true);
  EXPECT_EQ(history.symbol_at(kSpare, 0xFFFFFFF8u), kFirst);
}

TEST(KeycodeHistory, OnlyTheNewestMappingsAreKept) {
  KeycodeHistory history;
  history.mapped(1, kSpare, kFirst, true);
  for (std::uint32_t i = 0; i < KeycodeHistory::kKept; ++i)
    history.mapped(10 + i, kSpare + 1, kSecond, true);
  history.mapped(20, kSpare, kSecond, true);
  EXPECT_EQ(history.symbol_at(kSpare, 5), std::nullopt);
}

}  // namespace
}  // namespace quorvel::shell
