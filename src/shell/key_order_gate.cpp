// The web view's side of KeyOrder: the key events handed to the view are counted, the page's
// own counts are kept by a script in a world of its own (the page cannot change them), and
// events that must wait are copied into a queue, then handed to the view in order once the page
// has seen the keys before them, and the keys behind a release once it has seen the release.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "shell/key_order.h"
#include "shell/keycode_watch.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr char kWorld[] = "quorvel-key-order";
constexpr char kCounter[] = R"JS((function () {
  let keys = 0;
  let releases = 0;
  const count = () => { keys += 1; };
  addEventListener('keydown', count, true);
  addEventListener('keyup', count, true);
  addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse') releases += 1;
  }, true);
  globalThis.quorvelEventsSeen = () => keys + ' ' + releases;
})();)JS";
constexpr char kAsk[] =
    "(globalThis.quorvelEventsSeen ? globalThis.quorvelEventsSeen() : '0 0') + ' ' +"
    " (document.activeElement instanceof HTMLIFrameElement)";
// Between two questions to a page that has not yet seen every key.
constexpr guint kAskAgainMs = 2;

struct Gate {
  WebKitWebView* view = nullptr;
  KeyOrder order;
  std::deque<GdkEvent*> held;
  bool replaying = false;
  std::int64_t wait_started_ms = 0;
  bool asking = false;  // a question to the page is on its way
  guint ask_timer = 0;
  // Cancelled with the view: an answer that comes later touches nothing.
  GCancellable* cancel = g_cancellable_new();

  ~Gate() {
    if (ask_timer != 0) g_source_remove(ask_timer);
    g_cancellable_cancel(cancel);
    g_object_unref(cancel);
    for (GdkEvent* event : held) gdk_event_free(event);
  }
};

std::int64_t now_ms() { return g_get_monotonic_time() / 1000; }

bool is_key(const GdkEvent* event) {
  return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
}

bool is_button(const GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: return true;
    default: return false;
  }
}

// Events that keep their place behind a waiting button event.
bool keeps_order(const GdkEvent* event) {
  return is_key(event) || is_button(event) || event->type == GDK_MOTION_NOTIFY ||
         event->type == GDK_SCROLL;
}

KeyOrder::Key identity(const GdkEvent* event) {
  return {event->type, event->key.time, event->key.hardware_keycode};
}

void ask(Gate& gate);

void start_wait(Gate& gate) {
  gate.wait_started_ms = now_ms();
  gate.order.start_wait(gate.wait_started_ms);
  ask(gate);
}

// Hands the held events to the view in order, until one must wait again.
void release(Gate& gate) {
  while (!gate.held.empty()) {
    GdkEvent* event = gate.held.front();
    if ((is_button(event) && gate.order.keys_in_flight()) ||
        (is_key(event) && gate.order.releases_in_flight())) {
      start_wait(gate);
      return;
    }
    gate.held.pop_front();
    if (is_key(event)) {
      // A key handed back while it waited here goes on as it came, uncounted.
      gate.order.key_sent(identity(event));
    } else if (event->type == GDK_BUTTON_RELEASE &&
               std::any_of(gate.held.begin(), gate.held.end(), is_key)) {
      gate.order.release_sent();
    }
    gate.replaying = true;
    gtk_widget_event(GTK_WIDGET(gate.view), event);
    gate.replaying = false;
    gdk_event_free(event);
  }
}

gboolean on_ask_again(gpointer data) {
  auto& gate = *static_cast<Gate*>(data);
  gate.ask_timer = 0;
  ask(gate);
  return G_SOURCE_REMOVE;
}

void on_count(GObject* view, GAsyncResult* result, gpointer data) {
  unsigned long long keys = 0;
  unsigned long long releases = 0;
  bool frame_focused = false;
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;  // the view, and its gate, are gone
  }
  auto& gate = *static_cast<Gate*>(data);
  gate.asking = false;
  if (value != nullptr) {
    gchar* text = jsc_value_to_string(value);
    char focus[8] = {};
    if (std::sscanf(text, "%llu %llu %7s", &keys, &releases, focus) == 3)
      frame_focused = g_str_equal(focus, "true");
    g_free(text);
    g_object_unref(value);
  } else {
    // No document to ask (one is loading): its count starts afresh.
    g_error_free(error);
    gate.order.page_replaced();
  }
  const std::int64_t now = now_ms();
  const KeyOrder::Verdict verdict = gate.order.page_count(keys, releases, frame_focused, now);
  if (verdict == KeyOrder::Verdict::Stalled) {
    // Rare and worth knowing of: a click held this long feels like a hung window.
    std::fprintf(stderr,
                 "quorvel: input held %lld ms for events the page did not report (%llu keys, "
                 "%llu releases seen); handed on\n",
                 static_cast<long long>(now - gate.wait_started_ms), keys, releases);
  }
  if (verdict != KeyOrder::Verdict::Wait) {
    release(gate);
  } else {
    gate.ask_timer = g_timeout_add(kAskAgainMs, on_ask_again, &gate);
  }
}

void ask(Gate& gate) {
  if (gate.asking || gate.ask_timer != 0) return;
  gate.asking = true;
  webkit_web_view_evaluate_javascript(gate.view, kAsk, -1, kWorld, nullptr, gate.cancel, on_count,
                                      &gate);
}

gboolean on_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& gate = *static_cast<Gate*>(data);
  if (gate.replaying || !keeps_order(event)) return FALSE;
  if (is_key(event)) read_as_mapped(event->key);
  // A key handed back is no new input: it goes on at once, to the view's parents.
  if (is_key(event) && gate.order.handed_back(identity(event))) return FALSE;
  if (!gate.held.empty()) {
    gate.held.push_back(gdk_event_copy(event));
    return TRUE;
  }
  if (is_key(event)) {
    gate.order.key_sent(identity(event));
    return FALSE;
  }
  if (!is_button(event) || !gate.order.keys_in_flight()) return FALSE;
  gate.held.push_back(gdk_event_copy(event));
  start_wait(gate);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
  if (load_event == WEBKIT_LOAD_COMMITTED) static_cast<Gate*>(data)->order.page_replaced();
}

}  // namespace

void keep_clicks_behind_keys(WebKitUserContentManager* content, WebKitWebView* view) {
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kCounter, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  auto* gate = new Gate;
  gate->view = view;
  g_object_set_data_full(G_OBJECT(view), "quorvel-key-order", gate,
                         [](gpointer data) { delete static_cast<Gate*>(data); });
  g_signal_connect(view, "event", G_CALLBACK(on_event), gate);
  watch_keycodes(gtk_widget_get_display(GTK_WIDGET(view)));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), gate);
}

}  // namespace quorvel::shell
