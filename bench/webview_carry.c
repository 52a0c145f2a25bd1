/* What it costs a bare web view to carry a preview-sized answer between the page and the program
 * through a script message with a reply, for the two ways the desktop bridge can carry it:
 *   value: the page posts the argument object, which the program turns into JSON text, and the
 *          answer's JSON text is parsed into a script value in the program and copied to the page;
 *   text:  the page posts the arguments as JSON text, and the answer goes back as JSON text in
 *          {ok, json} that the page parses once (what the desktop bridge does).
 * Each round posts an article-sized HTML string and gets the same string back; the ways run in
 * turn, block after block, so that both see the same load.
 *   webview_carry [KILOBYTES] [ROUNDS]
 * Prints, for each way, the median, p95 and minimum round trip in ms and the CPU time per round
 * of the program and of its web process (every thread), then exits. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html><body><script>\n"
    "const size = %d * 1024, rounds = %d;\n"
    "let html = '';\n"
    "for (let i = 0; html.length < size; ++i)\n"
    "  html += `<p style=\"margin:0 0 16px;line-height:1.75\">第 ${i} 段：排版的节奏与阅读的体验，"
    "<strong>重点</strong> and <code>inline code</code>.</p>\\n`;\n"
    "const channel = window.webkit.messageHandlers.carry;\n"
    "const ways = {\n"
    "  value: async () => (await channel.postMessage({way: 'value', args: {html}})).value.html,\n"
    "  text: async () => JSON.parse((await channel.postMessage({way: 'text',\n"
    "    args: JSON.stringify({html})})).json).html,\n"
    "};\n"
    "const stats = (v) => { v.sort((a, b) => a - b);\n"
    "  return {median: v[v.length >> 1], p95: v[Math.min(v.length - 1, Math.ceil(v.length * .95) - "
    "1)],\n"
    "          min: v[0]}; };\n"
    "const blocks = 5;\n"
    "(async () => {\n"
    "  const times = {value: [], text: []};\n"
    "  for (const way of Object.keys(ways)) await ways[way]();\n"
    "  for (let b = 0; b < blocks; ++b) {\n"
    "    for (const way of Object.keys(ways)) {\n"
    "      await channel.postMessage({way: 'begin', args: way});\n"
    "      for (let r = 0; r < Math.ceil(rounds / blocks); ++r) {\n"
    "        const t0 = performance.now();\n"
    "        const back = await ways[way]();\n"
    "        times[way].push(performance.now() - t0);\n"
    "        if (back !== html) throw new Error(way + ' changed the text');\n"
    "      }\n"
    "      await channel.postMessage({way: 'end', args: way});\n"
    "    }\n"
    "  }\n"
    "  channel.postMessage({way: 'done', args: JSON.stringify({chars: html.length,\n"
    "    rounds: times.value.length, value: stats(times.value), text: stats(times.text)})});\n"
    "})().catch((e) => channel.postMessage({way: 'done', args: JSON.stringify({error: "
    "String(e)})}));\n"
    "</script></body></html>";

/* CPU time in ms of every thread of a process, from the scheduler's figures. */
static double process_cpu_ms(long pid) {
  char path[320];
  snprintf(path, sizeof path, "/proc/%ld/task", pid);
  DIR* tasks = opendir(path);
  if (tasks == NULL) return 0;
  double total = 0;
  for (struct dirent* entry; (entry = readdir(tasks)) != NULL;) {
    if (entry->d_name[0] == '.') continue;
    char file[320];
    snprintf(file, sizeof file, "/proc/%ld/task/%s/schedstat", pid, entry->d_name);
    FILE* stat = fopen(file, "r");
    unsigned long long ns = 0;
    if (stat != NULL && fscanf(stat, "%llu", &ns) == 1) total += (double)ns / 1e6;
    if (stat != NULL) fclose(stat);
  }
  closedir(tasks);
  return total;
}

/* The web process: the child of this process named WebKitWebProcess. */
static long web_process(void) {
  DIR* proc = opendir("/proc");
  long found = 0;
  for (struct dirent* entry; proc != NULL && found == 0 && (entry = readdir(proc)) != NULL;) {
    char file[320], name[64] = "";
    long parent = 0;
    snprintf(file, sizeof file, "/proc/%s/stat", entry->d_name);
    FILE* stat = fopen(file, "r");
    if (stat == NULL) continue;
    if (fscanf(stat, "%*d (%63[^)]) %*c %ld", name, &parent) == 2 && parent == (long)getpid() &&
        strncmp(name, "WebKitWebProces", 15) == 0)
      found = strtol(entry->d_name, NULL, 10);
    fclose(stat);
  }
  if (proc != NULL) closedir(proc);
  return found;
}

typedef struct {
  double program, web;
} Cpu;

static Cpu cpu_now(void) {
  static long web = 0;
  if (web == 0) web = web_process();
  Cpu now = {process_cpu_ms((long)getpid()), process_cpu_ms(web)};
  return now;
}

/* CPU time spent inside each way's blocks, [0] value and [1] text. */
static Cpu spent[2], began;

static int way_index(const char* way) { return strcmp(way, "value") == 0 ? 0 : 1; }

static char* string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : NULL;
  g_object_unref(value);
  return text;
}

static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)content;
  (void)data;
  JSCContext* context = jsc_value_get_context(message);
  char* way = string_property(message, "way");
  JSCValue* args = jsc_value_object_get_property(message, "args");
  JSCValue* answer = NULL;
  if (way != NULL && strcmp(way, "value") == 0) {
    char* json = jsc_value_to_json(args, 0);
    char* envelope = g_strconcat("{\"ok\":true,\"value\":", json, "}", NULL);
    answer = jsc_value_new_from_json(context, envelope);
    g_free(envelope);
    g_free(json);
  } else if (way != NULL && strcmp(way, "text") == 0) {
    char* json = jsc_value_to_string(args);
    GBytes* bytes = g_bytes_new_take(json, strlen(json));
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    JSCValue* yes = jsc_value_new_boolean(context, TRUE);
    answer = jsc_value_new_object(context, NULL, NULL);
    jsc_value_object_set_property(answer, "ok", yes);
    jsc_value_object_set_property(answer, "json", text);
    g_object_unref(yes);
    g_object_unref(text);
    g_bytes_unref(bytes);
  } else if (way != NULL && strcmp(way, "begin") == 0) {
    began = cpu_now();
  } else if (way != NULL && strcmp(way, "end") == 0) {
    char* which = jsc_value_to_string(args);
    Cpu now = cpu_now();
    spent[way_index(which)].program += now.program - began.program;
    spent[way_index(which)].web += now.web - began.web;
    g_free(which);
  } else {
    char* result = jsc_value_to_string(args);
    printf("%s\n", result);
    JSCValue* figures = jsc_value_new_from_json(context, result);
    g_free(result);
    JSCValue* rounds = jsc_value_object_get_property(figures, "rounds");
    int count = jsc_value_is_number(rounds) ? jsc_value_to_int32(rounds) : 0;
    for (int i = 0; i < 2 && count > 0; ++i) {
      printf("%s: CPU per round: program %.1f ms, web process %.1f ms\n", i == 0 ? "value" : "text",
             spent[i].program / count, spent[i].web / count);
    }
    g_object_unref(rounds);
    g_object_unref(figures);
    gtk_main_quit();
  }
  g_object_unref(args);
  g_free(way);
  if (answer == NULL) answer = jsc_value_new_null(context);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int kilobytes = argc > 1 ? atoi(argv[1]) : 418;
  int rounds = argc > 2 ? atoi(argv[2]) : 30;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::carry", G_CALLBACK(on_message),
                   NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "carry", NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  char* page = g_strdup_printf(kPage, kilobytes, rounds);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  g_free(page);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
