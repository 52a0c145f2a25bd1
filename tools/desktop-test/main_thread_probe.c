/* Preloaded into the desktop program by key_read_probe.py: logs how long the GTK main
 * thread goes without turning its loop (a 5 ms tick that comes late), and how long each
 * synchronous Secret Service call takes and on which thread, to the file named by
 * QUORVEL_PROBE_LOG. Lines: "<ms since start> gap <ms>" and "<ms> call <name> <ms> main|worker".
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
#include <unistd.h>

static int log_fd = -1;
static pthread_t main_thread;
static gint64 started_us;
static gint64 last_tick_us;

enum { kTickMs = 5, kReportGapMs = 30 };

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

__attribute__((constructor)) static void probe_start(void) {
  const char* path = getenv("QUORVEL_PROBE_LOG");
  if (path == NULL) return;
  log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  main_thread = pthread_self();
  started_us = last_tick_us = g_get_monotonic_time();
  g_timeout_add(kTickMs, on_tick, NULL);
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
