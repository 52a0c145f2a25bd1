// The web view's side of KeyOrder: the key events handed to the view are counted, the page's
// own count is kept by a script in a world of its own (the page cannot change it), and pointer
// events that must wait are copied into a queue, then handed to the view in order once the page
// has seen the keys before them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <deque>

#include "shell/key_order.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr char kWorld[] = "quorvel-key-order";
constexpr char kCounter[] = R"JS((function () {
  let seen = 0;
  const count = () => { seen += 1; };
  addEventListener('keydown', count, true);
  addEventListener('keyup', count, true);
  globalThis.quorvelKeysSeen = () => seen;
})();)JS";
constexpr char kAsk[] =
    "(globalThis.quorvelKeysSeen ? globalThis.quorvelKeysSeen() : 0) + ' ' +"
    " (document.activeElement instanceof HTMLIFrameElement)";
// Between two questions to a page that has not yet seen every key.
constexpr guint kAskAgainMs = 2;

struct KeyIdentity {
  GdkEventType type = GDK_NOTHING;
  guint32 time = 0;
  guint16 keycode = 0;
  bool operator==(const KeyIdentity&) const = default;
};

struct Gate {
  WebKitWebView* view = nullptr;
  KeyOrder order;
  std::deque<GdkEvent*> held;
  // The last key events handed over: WebKit hands a key that the page left unhandled to the
  // view's parents again, through the view's own signal, and that is no new key.
  KeyIdentity recent[4];
  unsigned next_recent = 0;
  bool replaying = false;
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

KeyIdentity identity(const GdkEvent* event) {
  return {event->type, event->key.time, event->key.hardware_keycode};
}

bool seen_before(const Gate& gate, const KeyIdentity& key) {
  for (const KeyIdentity& recent : gate.recent) {
    if (recent == key) return true;
  }
  return false;
}

void count_key(Gate& gate, const GdkEvent* event) {
  gate.recent[gate.next_recent] = identity(event);
  gate.next_recent = (gate.next_recent + 1) % std::size(gate.recent);
  gate.order.key_sent();
}

void ask(Gate& gate);

// Hands the held events to the view in order, until one must wait again.
void release(Gate& gate) {
  while (!gate.held.empty()) {
    GdkEvent* event = gate.held.front();
    if (is_button(event) && gate.order.keys_in_flight()) {
      gate.order.start_wait(now_ms());
      ask(gate);
      return;
    }
    gate.held.pop_front();
    if (is_key(event)) count_key(gate, event);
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
  unsigned long long seen = 0;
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
    if (std::sscanf(text, "%llu %7s", &seen, focus) == 2)
      frame_focused = g_str_equal(focus, "true");
    g_free(text);
    g_object_unref(value);
  } else {
    // No document to ask (one is loading): its count starts afresh.
    g_error_free(error);
    gate.order.page_replaced();
  }
  if (gate.order.page_count(seen, frame_focused, now_ms()) == KeyOrder::Verdict::Release) {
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
  if (is_key(event) && seen_before(gate, identity(event))) return FALSE;
  if (!gate.held.empty()) {
    gate.held.push_back(gdk_event_copy(event));
    return TRUE;
  }
  if (is_key(event)) {
    count_key(gate, event);
    return FALSE;
  }
  if (!is_button(event) || !gate.order.keys_in_flight()) return FALSE;
  gate.held.push_back(gdk_event_copy(event));
  gate.order.start_wait(now_ms());
  ask(gate);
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
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), gate);
}

}  // namespace quorvel::shell
