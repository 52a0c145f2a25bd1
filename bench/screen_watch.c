/* Watches rectangles of the X screen and prints a line "MS INDEX HASH" each time one of them
 * changes, MS on the monotonic clock in milliseconds (the clock of Python's time.monotonic).
 *   screen_watch SECONDS X Y W H [X Y W H ...]
 * Ends after SECONDS or when standard input closes. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static uint64_t region_hash(Display* display, Window root, const int* r) {
  XImage* image =
      XGetImage(display, root, r[0], r[1], (unsigned)r[2], (unsigned)r[3], AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y) {
    const unsigned char* row =
        (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
    for (int x = 0; x < image->width * image->bits_per_pixel / 8; ++x) {
      hash = (hash ^ row[x]) * 1099511628211ull;
    }
  }
  XDestroyImage(image);
  return hash;
}

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 2) % 4 != 0) {
    fputs("usage: screen_watch SECONDS X Y W H [X Y W H ...]\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("screen_watch: no X display\n", stderr);
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  const int count = (argc - 2) / 4;
  int* regions = calloc((size_t)count * 4, sizeof(int));
  uint64_t* last = calloc((size_t)count, sizeof(uint64_t));
  for (int i = 0; i < count * 4; ++i) regions[i] = atoi(argv[2 + i]);
  const double end = now_ms() + atof(argv[1]) * 1000.0;
  struct pollfd in = {0, POLLIN, 0};
  printf("ready\n");
  fflush(stdout);
  while (now_ms() < end) {
    for (int i = 0; i < count; ++i) {
      const uint64_t hash = region_hash(display, root, regions + 4 * i);
      if (hash != last[i]) {
        last[i] = hash;
        printf("%.2f %d %016llx\n", now_ms(), i, (unsigned long long)hash);
      }
    }
    fflush(stdout);
    if (poll(&in, 1, 2) > 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) break;
    }
  }
  XCloseDisplay(display);
  free(regions);
  free(last);
  return 0;
}
