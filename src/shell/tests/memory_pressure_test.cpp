#include "shell/memory_pressure.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(WebProcessMemoryPressure, CarriesTheNamedLimitsInAnOrderWebKitTakes) {
  WebKitMemoryPressureSettings* settings = web_process_memory_pressure();
  EXPECT_EQ(webkit_memory_pressure_settings_get_memory_limit(settings), kWebProcessMemoryLimitMb);
  // WebKit keeps its default for a threshold out of order; each must be the one named.
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_conservative_threshold(settings),
                   kWebProcessConservativeThreshold);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_strict_threshold(settings),
                   kWebProcessStrictThreshold);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_kill_threshold(settings), 0);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_poll_interval(settings),
                   kWebProcessMemoryPollSeconds);
  webkit_memory_pressure_settings_free(settings);
}

}  // namespace
}  // namespace quorvel::shell
