/*
 * Corrects key events whose keycode was remapped before GDK read them. A detached thread with its
 * own X connection waits for keymap changes and notes each in a history shared under a lock. The
 * window's side looks up a key event's keycode at the event's own time and rewrites its keyval if
 * the history gives another symbol. Without X11, no watcher starts and events pass unchanged.
 */
#include "shell/keycode_watch.h"

#include <mutex>
#include <thread>

#include "shell/keycode_history.h"

#if defined(QUORVEL_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

namespace quorvel::shell {
namespace {

std::mutex history_lock;
KeycodeHistory history;
bool watching = false;

#if defined(QUORVEL_X11)
// Notes the mapping of `count` keycodes from `first` at server time `time`.
void note(Display* own, std::uint32_t time, int first, int count) {
  int per_keycode = 0;
  KeySym* symbols = XGetKeyboardMapping(own, static_cast<KeyCode>(first), count, &per_keycode);
  if (symbols == nullptr) return;
  // Taken only after the server has answered, so a key event being read never waits for that round
  // trip.
  std::lock_guard<std::mutex> hold(history_lock);
  for (int k = 0; k < count; ++k) {
    KeySym symbol = NoSymbol;
    bool single = true;
    for (int level = 0; level < per_keycode; ++level) {
      const KeySym s = symbols[k * per_keycode + level];
      // Empty levels do not count: a, none, a is still single, while a, A is not.
      if (s == NoSymbol) continue;
      if (symbol == NoSymbol) {
        symbol = s;
      } else if (s != symbol) {
        single = false;
      }
    }
    history.mapped(time, static_cast<std::uint16_t>(first + k), static_cast<std::uint32_t>(symbol),
                   single);
  }
  XFree(symbols);
}

void watch(Display* own, int xkb_event) {
  for (;;) {
    XEvent event;
    XNextEvent(own, &event);
    if (event.type != xkb_event) continue;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    if (xkb.any.xkb_type != XkbMapNotify || (xkb.map.changed & XkbKeySymsMask) == 0) continue;
    note(own, static_cast<std::uint32_t>(xkb.map.time), xkb.map.first_key_sym,
         xkb.map.num_key_syms);
  }
}
#endif

}  // namespace

void watch_keycodes([[maybe_unused]] GdkDisplay* display) {
#if defined(QUORVEL_X11)
  // One watcher serves the whole process, so later calls return here.
  if (watching || !GDK_IS_X11_DISPLAY(display)) return;
  // A connection of its own, opened here and then used by the watching thread alone.
  Display* own = XOpenDisplay(DisplayString(gdk_x11_display_get_xdisplay(display)));
  if (own == nullptr) return;
  int opcode = 0, xkb_event = 0, xkb_error = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(own, &opcode, &xkb_event, &xkb_error, &major, &minor) ||
      !XkbSelectEventDetails(own, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask)) {
    XCloseDisplay(own);
    return;
  }
  // Waits until the server has handled the selection, so that mappings changed after this call are
  // announced.
  XSync(own, False);
  watching = true;
  // It waits on the server for the program's whole life.
  std::thread(watch, own, xkb_event).detach();
#endif
}

void read_as_mapped(GdkEventKey& event) {
  if (!watching) return;
  std::optional<std::uint32_t> symbol;
  {
    std::lock_guard<std::mutex> hold(history_lock);
    symbol = history.symbol_at(event.hardware_keycode, event.time);
  }
  // A symbol of 0 is a real answer, mapped to nothing, and clears keyval; an empty optional leaves
  // GDK's reading.
  if (symbol && *symbol != event.keyval) event.keyval = *symbol;
}

}  // namespace quorvel::shell
