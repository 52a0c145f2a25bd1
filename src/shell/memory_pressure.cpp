#include "shell/memory_pressure.h"

namespace quorvel::shell {

WebKitMemoryPressureSettings* web_process_memory_pressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
  // WebKit takes a strict threshold only above the conservative one, and the reverse.
  webkit_memory_pressure_settings_set_strict_threshold(settings, kWebProcessStrictThreshold);
  webkit_memory_pressure_settings_set_conservative_threshold(settings,
                                                             kWebProcessConservativeThreshold);
  webkit_memory_pressure_settings_set_kill_threshold(settings, kWebProcessKillThreshold);
  webkit_memory_pressure_settings_set_poll_interval(settings, kWebProcessMemoryPollSeconds);
  return settings;
}

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data) {
  WebKitMemoryPressureSettings* settings = web_process_memory_pressure();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", settings, nullptr));
  webkit_memory_pressure_settings_free(settings);
  return context;
}

}  // namespace quorvel::shell
