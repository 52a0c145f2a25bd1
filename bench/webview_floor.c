/* The platform's own share of the desktop program's figures: a bare GTK window of the program's
 * size holding one web view, set up as the program sets up its own (accelerated compositing as
 * the web view's default, or off with --no-compositing), that shows one line of text in the
 * page's starting colours. bench/desktop_startup.py measures its memory beside the program's.
 * With --text-area it shows a focused, empty text area instead, at TEXT_AREA_* of the window
 * (bench/desktop_typing_latency.py types into it); with --text-file FILE as well, the text area
 * holds FILE's text, its caret at the end.
 *   webview_floor [--no-compositing] [--text-area [--text-file FILE]]
 * Runs until its window is closed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html><body style='margin:0;background:#1a1a2e;color:#e8e8f0;"
    "font:14px sans-serif'><p>灵感，从这里开始 · Start with an idea</p></body></html>";

/* The text area's box in the window: left 40, top 40, 600 x 200, lines 24 px high; %s is its
 * text, escaped. */
static const char* kTextAreaPage =
    "<!doctype html><html><body style='margin:0;background:#1a1a2e;color:#e8e8f0'>"
    "<textarea autofocus spellcheck='false' style='position:absolute;left:40px;top:40px;"
    "width:600px;height:200px;box-sizing:border-box;margin:0;padding:8px;border:1px solid #555;"
    "background:#fff;color:#222;font:15px/24px sans-serif;resize:none;outline:none'>%s</textarea>"
    "<script>const t = document.querySelector('textarea'); t.focus();"
    " t.setSelectionRange(t.value.length, t.value.length); t.scrollTop = t.scrollHeight;</script>"
    "</body></html>";

/* The text area's page holding the text of `path` (empty without one). */
static char* text_area_page(const char* path) {
  char* text = NULL;
  GError* error = NULL;
  if (path != NULL && !g_file_get_contents(path, &text, NULL, &error)) {
    fprintf(stderr, "webview_floor: %s\n", error->message);
    exit(2);
  }
  char* escaped = g_markup_escape_text(text != NULL ? text : "", -1);
  char* page = g_strdup_printf(kTextAreaPage, escaped);
  g_free(escaped);
  g_free(text);
  return page;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitSettings* settings = webkit_settings_new();
  gboolean text_area = FALSE;
  const char* text_file = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--no-compositing") == 0) {
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    } else if (strcmp(argv[i], "--text-area") == 0) {
      text_area = TRUE;
    } else if (strcmp(argv[i], "--text-file") == 0 && i + 1 < argc) {
      text_file = argv[++i];
    }
  }
  char* page = text_area ? text_area_page(text_file) : g_strdup(kPage);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quorvel");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 1000);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  g_free(page);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
