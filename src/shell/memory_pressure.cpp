/*
 * Builds the web context with its memory-pressure settings already in place, since they are handed
 * over as a property at construction.
 */
#include "shell/memory_pressure.h"

namespace quorvel::shell {

void keep_memory_poll_out_of_session(WebKitMemoryPressureSettings* settings) {
  webkit_memory_pressure_settings_set_kill_threshold(settings, kWebProcessKillThreshold);
  webkit_memory_pressure_settings_set_poll_interval(settings, kWebProcessMemoryPollSeconds);
}

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  keep_memory_poll_out_of_session(settings);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", settings, nullptr));
  // The settings from webkit_memory_pressure_settings_new belong to this function, which frees
  // them once the context is constructed.
  webkit_memory_pressure_settings_free(settings);
  return context;
}

}  // namespace quorvel::shell
