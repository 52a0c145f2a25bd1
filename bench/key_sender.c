/* Sends real key events through the X server's XTest extension, one key a line read from standard
 * input (a keysym name: "a", "Return", "BackSpace", or keys joined by "+": "ctrl+a"), and prints
 * for each the moment its press reached the server, in milliseconds on the monotonic clock (the
 * clock of Python's time.monotonic and of screen_watch). The key goes to the window with the input
 * focus. key_sender Prints "ready" once connected; ends when standard input closes. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int event, error, major, minor;
  if (display == NULL || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fputs("key_sender: no X display with XTest\n", stderr);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    /* "ctrl+a": the keys are pressed in order and released in reverse order. */
    KeyCode codes[4];
    int count = 0;
    int known = 1;
    for (char* name = strtok(line, "+"); name != NULL && count < 4; name = strtok(NULL, "+")) {
      const KeySym sym = XStringToKeysym(strcmp(name, "ctrl") == 0 ? "Control_L" : name);
      codes[count] = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
      known = known && codes[count] != 0;
      ++count;
    }
    if (count == 0 || !known) {
      printf("error no key\n");
      fflush(stdout);
      continue;
    }
    /* The press is on the server once the round trip of XSync has come back; the moment is
     * taken between the request and that reply. */
    const double before = now_ms();
    for (int i = 0; i < count; ++i) XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
    XSync(display, False);
    const double pressed = (before + now_ms()) / 2;
    for (int i = count - 1; i >= 0; --i) XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    XSync(display, False);
    printf("%.2f\n", pressed);
    fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
