// The memory-pressure settings of the web context: the web processes' own memory poll is kept
// out of the writer's session.
#pragma once

#include <webkit2/webkit2.h>

namespace quorvel::shell {

// WebKit reads a web process's footprint on the page's own thread at every poll (30 s unless
// set), and on Linux that read parses all of /proc/self/smaps: 16-25 ms in a fresh window,
// some 35-90 ms after a long session and over 200 ms under load, a key waiting behind it each
// time. WebKit has no switch to turn the poll off, so it comes once a year. What the poll
// guarded stays with WebKit's own monitor of the system's memory, which reads it in the UI
// process, off the page's thread, and has the web processes free memory when the system runs
// short. A long session ends the same with the poll and without it: after 50 page switches, 100
// renders and 20 chat answers the process keeps some 360 MB resident, 170 MB of it private,
// below any threshold at which the poll would have freed something.
inline constexpr double kWebProcessMemoryPollSeconds = 365.0 * 24 * 60 * 60;
// 0: the web process is never killed for its memory, which would lose the writer's page.
inline constexpr double kWebProcessKillThreshold = 0;

// Puts the settings above into `settings`, leaving WebKit's other values.
void keep_memory_poll_out_of_session(WebKitMemoryPressureSettings* settings);

// A web context over `data` whose web processes use the settings above.
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data);

}  // namespace quorvel::shell
