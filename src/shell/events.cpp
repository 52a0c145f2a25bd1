// Events to the page: from any thread through the main queue, then to the page's receiver
// as typed arguments of one function call. An event's receipt is let go once that call has
// run in the page (or the event is dropped), so that a stream waits for a page that lags.
#include "shell/bridge_script.h"
#include "shell/event_names.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

void on_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  delete static_cast<commands::EventReceipt*>(data);
}

void deliver_event(Shell& shell, const std::string& name, const std::string& payload_json,
                   commands::EventReceipt& receipt) {
  if (shell.closed || shell.view == nullptr || !shell.listeners.has_listener(name)) return;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, "name", g_variant_new_string(name.c_str()));
  g_variant_dict_insert_value(&dict, "payload", g_variant_new_string(payload_json.c_str()));
  GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&dict));
  webkit_web_view_call_async_javascript_function(shell.view, kDeliverEventBody, -1, arguments,
                                                 nullptr, nullptr, nullptr, on_delivered,
                                                 new commands::EventReceipt(std::move(receipt)));
  g_variant_unref(arguments);
}

}  // namespace

void emit_event(Shell& shell, std::string name, std::string payload_json,
                commands::EventReceipt receipt) {
  // An event that cannot be emitted is dropped; so is a payload with a NUL byte, which JSON
  // text never holds.
  if (!is_valid_event_name(name) || payload_json.find('\0') != std::string::npos) return;
  Shell* target = &shell;
  shell.queue->post(
      [target, name = std::move(name), payload = std::move(payload_json),
       receipt = std::move(receipt)]() mutable { deliver_event(*target, name, payload, receipt); });
}

}  // namespace quorvel::shell
