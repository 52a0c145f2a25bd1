/* Preloaded into the desktop program by key_read_probe.py: logs how long the GTK main
 * thread goes without turning its loop (a 5 ms tick that comes late), how long it sleeps
 * without a break (a watching thread that reads the main thread's state and run time from
 * /proc), and how long each synchronous Secret Service call takes and on which thread, to the
 * file named by QUORVEL_PROBE_LOG. Lines: "<ms since start> gap <ms>", "0.0 watching" once the
 * watcher runs, "<ms at its end> sleep <ms>" and "<ms> call <name> <ms> main|worker". A loaded
 * machine lengthens the gaps, as the
 * thread waits for a CPU; a main thread blocked on something lengthens its sleeps.
 *
 *   cc -shared -fPIC -O2 -o probe.so main_thread_probe.c $(pkg-config --cflags --libs glib-2.0
 * libsecret-1) -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <glib.h>
#include <libsecret/secret.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int log_fd = -1;
static pthread_t main_thread;
static gint64 started_us;
static gint64 last_tick_us;

enum { kTickMs = 5, kReportGapMs = 30, kWatchMs = 5 };

static double since_start_ms(gint64 now_us) { return (double)(now_us - started_us) / 1000.0; }

static void log_line(const char* line) {
  if (log_fd >= 0) {
    ssize_t ignored = write(log_fd, line, strlen(line));
    (void)ignored;
  }
}

static gboolean on_tick(gpointer data) {
  (void)data;
  gint64 now = g_get_monotonic_time();
  double gap_ms = (double)(now - last_tick_us) / 1000.0;
  if (gap_ms >= kReportGapMs) {
    char line[96];
    snprintf(line, sizeof line, "%.1f gap %.1f\n", since_start_ms(now), gap_ms);
    log_line(line);
  }
  last_tick_us = now;
  return G_SOURCE_CONTINUE;
}

struct MainThreadFiles {
  int stat_fd;      /* /proc/self/task/TID/stat: the state after the name */
  int schedstat_fd; /* /proc/self/task/TID/schedstat: ns on a CPU first */
};

static gboolean read_text(int fd, char* text, size_t size) {
  ssize_t n = pread(fd, text, size - 1, 0);
  if (n <= 0) return FALSE;
  text[n] = '\0';
  return TRUE;
}

/* Whether the main thread sleeps now, and its time on a CPU so far; FALSE when unreadable. */
static gboolean read_main_thread(const struct MainThreadFiles* files, gboolean* asleep,
                                 unsigned long long* running_ns) {
  char stat[512], schedstat[96];
  if (!read_text(files->stat_fd, stat, sizeof stat) ||
      !read_text(files->schedstat_fd, schedstat, sizeof schedstat))
    return FALSE;
  const char* name_end = strrchr(stat, ')');
  if (name_end == NULL || name_end[1] != ' ') return FALSE;
  *asleep = name_end[2] == 'S' || name_end[2] == 'D';
  return sscanf(schedstat, "%llu", running_ns) == 1;
}

/* A sleep without a break: the thread was seen asleep at every look and ran not at all in
 * between (a thread woken in between is seen runnable, or has run, at the next look). */
static void* watch_main_thread(void* data) {
  struct MainThreadFiles* files = data;
  unsigned long long last_running_ns = 0;
  gint64 last_look_us = g_get_monotonic_time();
  gint64 sleep_start_us = -1;
  for (;;) {
    g_usleep(kWatchMs * 1000);
    gboolean asleep = FALSE;
    unsigned long long running_ns = 0;
    if (!read_main_thread(files, &asleep, &running_ns)) return NULL;
    gint64 now = g_get_monotonic_time();
    gboolean slept = asleep && running_ns == last_running_ns;
    if (slept && sleep_start_us < 0) sleep_start_us = last_look_us;
    if (!slept && sleep_start_us >= 0) {
      double sleep_ms = (double)(last_look_us - sleep_start_us) / 1000.0;
      if (sleep_ms >= kReportGapMs) {
        char line[96];
        snprintf(line, sizeof line, "%.1f sleep %.1f\n", since_start_ms(last_look_us), sleep_ms);
        log_line(line);
      }
      sleep_start_us = -1;
    }
    last_running_ns = running_ns;
    last_look_us = now;
  }
}

static void start_watching_main_thread(void) {
  static struct MainThreadFiles files;
  char path[64];
  long tid = syscall(SYS_gettid);
  snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
  files.stat_fd = open(path, O_RDONLY | O_CLOEXEC);
  snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
  files.schedstat_fd = open(path, O_RDONLY | O_CLOEXEC);
  if (files.stat_fd < 0 || files.schedstat_fd < 0) return;
  pthread_t watcher;
  if (pthread_create(&watcher, NULL, watch_main_thread, &files) != 0) return;
  pthread_detach(watcher);
  log_line("0.0 watching\n");
}

__attribute__((constructor)) static void probe_start(void) {
  const char* path = getenv("QUORVEL_PROBE_LOG");
  if (path == NULL) return;
  log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  main_thread = pthread_self();
  started_us = last_tick_us = g_get_monotonic_time();
  g_timeout_add(kTickMs, on_tick, NULL);
  start_watching_main_thread();
}

static void log_call(const char* name, gint64 begin_us) {
  gint64 now = g_get_monotonic_time();
  char line[128];
  snprintf(line, sizeof line, "%.1f call %s %.2f %s\n", since_start_ms(begin_us), name,
           (double)(now - begin_us) / 1000.0,
           pthread_equal(pthread_self(), main_thread) ? "main" : "worker");
  log_line(line);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

GList* secret_service_search_sync(SecretService* service, const SecretSchema* schema,
                                  GHashTable* attributes, SecretSearchFlags flags,
                                  GCancellable* cancellable, GError** error) {
  gint64 begin = g_get_monotonic_time();
  GList* items =
      REAL(secret_service_search_sync)(service, schema, attributes, flags, cancellable, error);
  log_call("search", begin);
  return items;
}

gboolean secret_service_store_sync(SecretService* service, const SecretSchema* schema,
                                   GHashTable* attributes, const gchar* collection,
                                   const gchar* label, SecretValue* value,
                                   GCancellable* cancellable, GError** error) {
  gint64 begin = g_get_monotonic_time();
  gboolean stored = REAL(secret_service_store_sync)(service, schema, attributes, collection, label,
                                                    value, cancellable, error);
  log_call("store", begin);
  return stored;
}

SecretService* secret_service_get_sync(SecretServiceFlags flags, GCancellable* cancellable,
                                       GError** error) {
  gint64 begin = g_get_monotonic_time();
  SecretService* service = REAL(secret_service_get_sync)(flags, cancellable, error);
  log_call("get-service", begin);
  return service;
}
