// How the web processes free what a long session leaves behind: the memory-pressure settings
// of the web context.
#pragma once

#include <webkit2/webkit2.h>

namespace quorvel::shell {

// The web process's own memory (MB) against which WebKit's thresholds are fractions. The
// objects behind old preview documents and closed pages are not counted by the JavaScript
// heap, so without pressure its full collection rarely runs and freed malloc memory stays:
// a long session grows the process from some 230 MB to over 700 MB. Above the conservative
// threshold WebKit collects the garbage and trims malloc at each poll; above the strict one it
// also drops its caches and compiled code. Both sit above what an idle window and a collected
// long session keep (some 230 and 300 MB), so an idle program does not collect at every poll.
inline constexpr unsigned kWebProcessMemoryLimitMb = 1000;
inline constexpr double kWebProcessConservativeThreshold = 0.35;  // 350 MB
inline constexpr double kWebProcessStrictThreshold = 0.5;         // 500 MB
// 0: the web process is never killed for its memory, which would lose the writer's page.
inline constexpr double kWebProcessKillThreshold = 0;
// Seconds between two reads of the process's memory; a read costs well under a millisecond.
inline constexpr double kWebProcessMemoryPollSeconds = 10;

// The settings above; the caller frees them with webkit_memory_pressure_settings_free.
WebKitMemoryPressureSettings* web_process_memory_pressure();

// A web context over `data` whose web processes use web_process_memory_pressure().
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data);

}  // namespace quorvel::shell
