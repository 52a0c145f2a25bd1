/* A bare web view for finding out when WebKit enters and leaves accelerated compositing: the
 * window of bench/webview_floor, a page from a file, and scripts read from standard input, one
 * a line, each run in the page with its result written to standard output ("= RESULT" or
 * "! ERROR"). A line "!feature NAME=0|1" or "!setting NAME=0|1" changes the view's settings
 * instead. bench/compositing_probe.py drives it and reads the web process from /proc.
 *   compositing_probe [--policy never|on-demand|always] [--feature NAME=0|1]...
 *                     [--setting NAME=0|1]... PAGE.html
 * "ready" is written once the page has loaded. Ends at the end of its input. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Turns option arguments and input lines into changes of one WebKitSettings object or into scripts
   for one page. main applies the options through set_feature and set_setting before it creates the
   view; on_input later calls the same two functions on the live view, so a bad name or a missing
   "=" ends the process with status 2 at either time. Scripts are answered later, from
   on_script_done, while settings are answered at once, so a driver that pairs answers with lines
   should wait for each answer before sending the next. */
static void set_feature(WebKitSettings* settings, const char* spec) {
  const char* eq = strchr(spec, '=');
  if (eq == NULL) {
    fprintf(stderr, "--feature takes NAME=0|1, not %s\n", spec);
    exit(2);
  }
  WebKitFeatureList* features = webkit_settings_get_all_features();
  gboolean found = FALSE;
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    /* strncmp compares only the part before "=", so the character after it must end the
       identifier. For "Foo=1" the length is 3: "FooBar" passes the first test but has 'B' at index
       3 and is rejected. */
    if (strncmp(webkit_feature_get_identifier(feature), spec, (size_t)(eq - spec)) == 0 &&
        webkit_feature_get_identifier(feature)[eq - spec] == '\0') {
      /* Just the exact text "1" switches on; other text after "=" switches off. */
      webkit_settings_set_feature_enabled(settings, feature, strcmp(eq + 1, "1") == 0);
      found = TRUE;
    }
  }
  webkit_feature_list_unref(features);
  if (!found) {
    fprintf(stderr, "no feature named %.*s\n", (int)(eq - spec), spec);
    exit(2);
  }
}

static void set_setting(WebKitSettings* settings, const char* spec) {
  const char* eq = strchr(spec, '=');
  if (eq == NULL) {
    fprintf(stderr, "--setting takes NAME=0|1, not %s\n", spec);
    exit(2);
  }
  /* The property lookup needs a terminated string, and spec runs on into "=0" or "=1". */
  gchar* name = g_strndup(spec, (gsize)(eq - spec));
  /* Checked by hand because g_object_set merely logs a warning for an unknown property, and the
     caller would still be told "= set". */
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name) == NULL) {
    fprintf(stderr, "no setting named %s\n", name);
    exit(2);
  }
  g_object_set(settings, name, strcmp(eq + 1, "1") == 0, NULL);
  g_free(name);
}

static void on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
  (void)data;
  GError* error = NULL;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  /* A NULL value means failure, such as an exception thrown by the script. A script without a
     result still gives a value and prints "= undefined". */
  if (value == NULL) {
    printf("! %s\n", error->message);
    g_error_free(error);
  } else {
    gchar* text = jsc_value_to_string(value);
    printf("= %s\n", text);
    g_free(text);
    g_object_unref(value);
  }
  /* Output to a pipe is held back in a full buffer, so without the flush the driver would wait for
     an answer already written. */
  fflush(stdout);
}

/* Handles one line a call. Returning TRUE keeps the watch for the next line, FALSE removes it. */
static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer view) {
  (void)condition;
  gchar* line = NULL;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
  /* The end of input stops the main loop without waiting for scripts still running, whose answers
     are then not printed. */
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    gtk_main_quit();
    return FALSE;
  }
  /* The line still carries its newline here. Left in place, "!feature X=1" would have the value
     "1\n" and switch the feature off. */
  g_strchomp(line);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  if (g_str_has_prefix(line, "!feature ")) {
    set_feature(settings, line + strlen("!feature "));
    printf("= set\n");
    fflush(stdout);
  } else if (g_str_has_prefix(line, "!setting ")) {
    set_setting(settings, line + strlen("!setting "));
    printf("= set\n");
    /* A blank line gets no answer. Other lines that start with "!" are run as scripts, for example
       "!document.hidden". */
    fflush(stdout);
  } else if (line[0] != '\0') {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), line, -1, NULL, NULL, NULL,
                                        on_script_done, NULL);
  }
  g_free(line);
  return TRUE;
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  /* The signal also reports earlier stages of a load, which are passed over. A script that
     navigates the page causes another "ready". */
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("ready\n");
    fflush(stdout);
  }
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_webgl(settings, TRUE);
  const char* page = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--policy") == 0 && i + 1 < argc) {
      const char* policy = argv[++i];
      /* Words other than "never" and "always" select on-demand. */
      webkit_settings_set_hardware_acceleration_policy(
          settings, strcmp(policy, "never") == 0 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                    : strcmp(policy, "always") == 0
                        ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                        : WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
    } else if (strcmp(argv[i], "--feature") == 0 && i + 1 < argc) {
      set_feature(settings, argv[++i]);
    } else if (strcmp(argv[i], "--setting") == 0 && i + 1 < argc) {
      set_setting(settings, argv[++i]);
    } else {
      page = argv[i];
    }
  }
  if (page == NULL) {
    fprintf(stderr, "usage: compositing_probe [--policy P] [--feature N=V] [--setting N=V] PAGE\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 1000);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  /* The view holds its own reference to the settings, so the one from webkit_settings_new can go. */
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* Connected before the load starts, so that its events are not missed. */
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  /* Gives NULL for a relative path, since a file URI needs an absolute one. */
  gchar* uri = g_filename_to_uri(page, NULL, NULL);
  if (uri == NULL) {
    fprintf(stderr, "not an absolute path: %s\n", page);
    return 2;
  }
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  GIOChannel* input = g_io_channel_unix_new(0);
  /* G_IO_HUP wakes on_input when the writer closes the pipe, so that it reads the end of input and
     quits. */
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_input, view);
  gtk_main();
  return 0;
}
