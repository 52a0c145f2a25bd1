// The keymap watcher of the X display (see keycode_history.h); nothing on other displays.
#pragma once

#include <gdk/gdk.h>

namespace quorvel::shell {

// Starts noting each keycode mapped anew, from a connection and a thread of its own.
void watch_keycodes(GdkDisplay* display);

// Reads `event` as its keycode meant at the event's time, where that differs from GDK's reading.
void read_as_mapped(GdkEventKey& event);

}  // namespace quorvel::shell
