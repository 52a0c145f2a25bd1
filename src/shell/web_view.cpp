// The web context (profile folder, the app scheme) and the web view of the window `main`
// with its bridge, navigation lock and page signals.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/cors_allowlist.h"
#include "config/identity.h"
#include "shell/asset_server.h"
#include "shell/bridge_protocol.h"
#include "shell/bridge_script.h"
#include "shell/memory_pressure.h"
#include "shell/navigation_policy.h"
#include "shell/plugin_commands.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

// --- quorvel://localhost/ -------------------------------------------------------------

void finish_with(WebKitURISchemeRequest* request, const AssetResponse& asset) {
  GBytes* bytes = g_bytes_new(asset.body.data(), asset.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status),
                                        asset.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
  // Setting headers replaces the content type, so it goes into the headers as well.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset.content_type.c_str());
  if (!asset.content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                asset.content_security_policy.c_str());
  }
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_PATH, nullptr);
  AssetResponse asset{404, "Not Found", "text/plain; charset=utf-8", "not found", {}};
  if (parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0) {
    char* path = g_uri_unescape_string(g_uri_get_path(parsed), "/");
    if (path != nullptr) asset = serve_asset(shell.context, path);
    g_free(path);
  }
  if (parsed != nullptr) g_uri_unref(parsed);
  finish_with(request, asset);
}

// --- the bridge -----------------------------------------------------------------------

struct PendingReply {
  Shell* shell;
  JSCContext* context;
  WebKitScriptMessageReply* reply;
  bool answered = false;
};

// {ok: true, value} around a value's JSON text, parsed where it lies; null when it does not parse.
JSCValue* value_envelope(JSCContext* context, const std::string& json) {
  JSCValue* inner = jsc_value_new_from_json(context, json.c_str());
  JSCValue* value = nullptr;
  if (inner != nullptr && !jsc_value_is_undefined(inner)) {
    value = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* yes = jsc_value_new_boolean(context, TRUE);
    jsc_value_object_set_property(value, "ok", yes);
    jsc_value_object_set_property(value, "value", inner);
    g_object_unref(yes);
  }
  if (inner != nullptr) g_object_unref(inner);
  return value;
}

void send_reply(PendingReply& pending, const commands::Answer& answer) {
  if (pending.answered) return;
  pending.answered = true;
  if (!pending.shell->closed) {
    const BridgeReply reply = bridge_reply(answer);
    JSCValue* value = reply.is_value ? value_envelope(pending.context, reply.json)
                                     : jsc_value_new_from_json(pending.context, reply.json.c_str());
    if (value == nullptr || jsc_value_is_undefined(value)) {
      if (value != nullptr) g_object_unref(value);
      value = jsc_value_new_from_json(pending.context, kMalformedAnswerReply.data());
    }
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(pending.reply);
  g_object_unref(pending.context);
}

std::string property_string(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value != nullptr && jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  auto pending = std::make_shared<PendingReply>(
      PendingReply{&shell, JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                   webkit_script_message_reply_ref(reply)});

  const char* page = shell.view != nullptr ? webkit_web_view_get_uri(shell.view) : nullptr;
  const bool is_object = jsc_value_is_object(message);
  const std::string token = is_object ? property_string(message, "token") : std::string();
  BridgeMessage seen{page != nullptr ? std::optional<std::string_view>(page) : std::nullopt,
                     is_object, token};
  if (!accept_bridge_message(seen, shell.token)) {
    send_reply(*pending, commands::Answer::error(std::string(kBridgeRefusal)));
    return TRUE;
  }
  std::string cmd = property_string(message, "cmd");
  JSCValue* args = jsc_value_object_get_property(message, "args");
  char* args_json = args != nullptr ? jsc_value_to_json(args, 0) : nullptr;
  if (args != nullptr) g_object_unref(args);

  // A handler or task that loses the resolver still settles the page's promise, on this thread.
  std::shared_ptr<MainQueue> queue = shell.queue;
  commands::Resolver resolve = commands::answer_once(
      cmd, [pending](commands::Answer answer) { send_reply(*pending, answer); },
      [queue](std::function<void()> closure) { queue->post(std::move(closure)); });
  route_bridge_message(shell, std::move(cmd), bridge_arguments(args_json), std::move(resolve));
  g_free(args_json);
  return TRUE;
}

// --- navigation -----------------------------------------------------------------------

void open_externally(const char* uri) {
  if (!g_uri_is_valid(uri, G_URI_FLAGS_NONE, nullptr)) return;
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The first point at which a document is known to be the window's own.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (decide_navigation(uri != nullptr ? uri : "", NavigationKind::Navigation, false,
                          NavigationFrame::Main) == NavigationVerdict::Allow) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool user =
      webkit_navigation_action_is_user_gesture(action) ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  NavigationKind kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                            ? NavigationKind::NewWindow
                            : NavigationKind::Navigation;
  switch (decide_navigation(uri != nullptr ? uri : "", kind, user, NavigationFrame::Either)) {
    case NavigationVerdict::Allow: webkit_policy_decision_use(decision); break;
    case NavigationVerdict::OpenExternally:
      open_externally(uri);
      webkit_policy_decision_ignore(decision);
      break;
    case NavigationVerdict::Refuse: webkit_policy_decision_ignore(decision); break;
  }
  return TRUE;
}

// A web process that ends leaves the window blank; the log says why, for whoever reads it.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "it went past its memory limit"
                        : "it was ended";
  std::fprintf(stderr, "quorvel: the web view's process ended: %s\n", why);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new document has no listeners yet.
  static_cast<Shell*>(data)->listeners.clear();
  const char* uri = webkit_web_view_get_uri(view);
  if (decide_navigation(uri != nullptr ? uri : "", NavigationKind::Navigation, false,
                        NavigationFrame::Main) != NavigationVerdict::Allow) {
    // A main-frame about:blank has no response decision and commits in the web process at
    // once; the app's page takes the window back.
    std::string start(config::kAppOrigin);
    start.append("/").append(config::kStartPage);
    webkit_web_view_load_uri(view, start.c_str());
  }
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS) {
    static_cast<Shell*>(data)->last_press = {event->button, event->x_root, event->y_root,
                                             event->time};
  }
  return FALSE;
}

// A GPU shows itself by a DRM render node. Without one, WebKit's compositing runs on a software
// GL (llvmpipe), which spends several times the CPU of drawing without compositing on every
// frame: each preview of a long article costs most of a second of CPU that way.
bool has_gpu_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (dir == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

// Without a GPU the web view composites only while a page needs it, not from the start: 3-D
// transforms (the galleries' rings), WebGL (the chat page's star field) and backdrop blur still
// draw as they should. Switching compositing off altogether draws the rings flat, and a view that
// starts without it cannot take it up later. Scrolling off the main thread gives every scrolling
// box and frame a layer of its own (some 10-17 MB more on the article and cards pages); without
// a GPU those boxes scroll by repainting.
void composite_on_demand(WebKitSettings* settings) {
  static constexpr std::string_view kOff[] = {"ForceCompositingMode", "AsyncOverflowScrolling",
                                              "AsyncFrameScrolling"};
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view name = webkit_feature_get_identifier(feature);
    for (std::string_view off : kOff) {
      if (name == off) webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

// A web process that enters compositing stays in it: on this toolkit WebKit then forces
// compositing for the page (DrawingAreaCoordinatedGraphics::enterAcceleratedCompositingMode),
// which holds the whole view's layers, 100-300 MB on a software GL, after the last layer that
// needed them is gone. Handing the page its settings again puts the view's own setting back, so
// the view leaves compositing at the next change of its layers that leaves none needing it. The
// page asks for this once something that composites has appeared (a ring, the star field, a
// CSS transition or animation); asked before that, it changes nothing. Any change of a setting
// hands them all over; site-specific quirks touch none of the app's pages and are put back at
// once.
void release_compositing(Shell& shell, const nlohmann::json&, commands::Resolver& resolve) {
  if (shell.view != nullptr) {
    WebKitSettings* settings = webkit_web_view_get_settings(shell.view);
    if (webkit_settings_get_hardware_acceleration_policy(settings) ==
        WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND) {
      const gboolean quirks = webkit_settings_get_enable_site_specific_quirks(settings);
      webkit_settings_set_enable_site_specific_quirks(settings, !quirks);
      webkit_settings_set_enable_site_specific_quirks(settings, quirks);
    }
  }
  answer_json(resolve, nullptr);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName.data());
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

}  // namespace

std::vector<PluginCommand> compositing_commands() {
  return {{"release_compositing", release_compositing}};
}

std::string profile_folder() {
  gchar* path = g_build_filename(g_get_user_data_dir(), config::kIdentifier.data(), nullptr);
  std::string folder(path);
  g_free(path);
  return folder;
}

// Without a GPU, WebKit paints the layers of a compositing page with Skia on the CPU instead of
// through the software GL, which starts the interface about 0.4 s sooner and takes less memory
// and CPU per preview; the software GL still composites them. The web processes read this from
// the environment they start with; a value the user set stays.
void paint_on_cpu_without_gpu() {
  if (!has_gpu_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

void create_web_context(Shell& shell) {
  const config::WindowSettings& window = shell.context.config.app.windows.front();
  std::string base = window.data_directory.value_or(profile_folder());
  std::string cache = base + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  shell.web_context = new_web_context(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(shell.web_context, config::kAppScheme.data(),
                                         on_scheme_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::kAppScheme.data());
  if (shell.automation) {
    webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
    g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started),
                     &shell);
  }
}

WebKitWebView* create_web_view(Shell& shell) {
  const config::WindowSettings& window = shell.context.config.app.windows.front();
  shell.content = webkit_user_content_manager_new();
  const gchar* app_pages[] = {"quorvel://localhost/*", nullptr};
  const bool gpu = has_gpu_render_node();
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(shell.token, gpu ? Drawing::Gpu : Drawing::Software).c_str(),
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages,
      nullptr);
  webkit_user_content_manager_add_script(shell.content, script);
  webkit_user_script_unref(script);
  g_signal_connect(shell.content, "script-message-with-reply-received::quorvel",
                   G_CALLBACK(on_bridge_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      shell.content, kBridgeHandlerName, nullptr);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", !window.javascript_disabled, "javascript-can-open-windows-automatically",
      FALSE, "enable-developer-extras", window.devtools.value_or(shell.automation),
      "enable-write-console-messages-to-stdout", shell.automation,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      nullptr);
  if (window.user_agent) webkit_settings_set_user_agent(settings, window.user_agent->c_str());
  if (!gpu) composite_on_demand(settings);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context, "user-content-manager", shell.content,
      "settings", settings, "is-controlled-by-automation", shell.automation, nullptr));
  g_object_unref(settings);
  // The page's own requests (local model server, messages API, token exchange, model lists) go
  // to services that would refuse the app's origin; the policy still decides what it may reach.
  std::vector<std::string> cors = config::cors_allowlist();
  std::vector<const gchar*> cors_patterns;
  for (const std::string& pattern : cors) cors_patterns.push_back(pattern.c_str());
  cors_patterns.push_back(nullptr);
  webkit_web_view_set_cors_allowlist(view, cors_patterns.data());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &shell);
  keep_clicks_behind_keys(shell.content, view);
  undo_in_fields(view);
  connect_script_dialogs(shell, view);
  guard_file_drops(view, window.drag_drop_enabled);
  shell.view = view;
  std::string start(config::kAppOrigin);
  start.append("/").append(window.url);
  webkit_web_view_load_uri(view, start.c_str());
  return view;
}

}  // namespace quorvel::shell
