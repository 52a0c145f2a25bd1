#include "shell/memory_pressure.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

// Settings that start from a kill threshold and a poll of their own, so that each value the
// shell must set shows whether it was set.
TEST(WebProcessMemoryPressure, NoKillAndNoPollWithinADay) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0.9);
  webkit_memory_pressure_settings_set_poll_interval(settings, 10);
  keep_memory_poll_out_of_session(settings);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_kill_threshold(settings), 0);
  EXPECT_GE(webkit_memory_pressure_settings_get_poll_interval(settings), 24.0 * 60 * 60);
  webkit_memory_pressure_settings_free(settings);
}

}  // namespace
}  // namespace quorvel::shell
