// The notice of a finished download: a desktop notification (org.freedesktop.Notifications)
// with the file's name and folder and a button that opens the folder, in the page's language.
// Where the session has no notification service, a small message window says the same.
#include "shell/download_notice.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kOpenAction[] = "open-folder";
// A notice shown for this long, unless the service keeps its own time.
constexpr gint32 kNoticeMs = 8000;

// State of one notice, allocated in show_download_notice and handed as user data from callback to
// callback. Whichever callback ends the chain deletes it. The Shell is not owned and has to
// outlive the pending calls; `bus` holds a reference from on_bus onwards.
struct Notice {
  Shell* shell;
  std::string app_name;
  std::string file;
  std::string folder;
  DownloadNoticeTexts texts;
  GDBusConnection* bus = nullptr;
};

// The folders of the notices still shown, by notice id; the bus's signals reach them here.
std::map<guint32, std::string>& shown_folders() {
  static std::map<guint32, std::string> folders;
  return folders;
}

void open_folder(const std::string& folder) {
  // The conversion fails for a path that is not absolute; nothing is opened then.
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri != nullptr)
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
  g_free(uri);
}

void on_notice_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* signal, GVariant* parameters, gpointer) {
  guint32 id = 0;
  // The type is checked before unpacking, since g_variant_get requires a format that matches the
  // value.
  if (g_str_equal(signal, "ActionInvoked") &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    // "&s" borrows the string from `parameters`, so it is not freed here.
    g_variant_get(parameters, "(u&s)", &id, &action);
    // An id missing from the map is not one of the notices recorded here, and its action is
    // ignored.
    auto found = shown_folders().find(id);
    if (found != shown_folders().end() &&
        (g_str_equal(action, kOpenAction) || g_str_equal(action, "default"))) {
      open_folder(found->second);
    }
  } else if (g_str_equal(signal, "NotificationClosed") &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    // The entry lives until the notice closes, not until its button is pressed, so an action can
    // still find its folder before that.
    shown_folders().erase(id);
  }
}

// Subscribes once per process, however many notices follow. The null member name lets both signals
// through to on_notice_signal, which tells them apart by name.
void watch_notices(GDBusConnection* bus) {
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_dbus_connection_signal_subscribe(bus, kService, kService, nullptr, kPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_notice_signal, nullptr, nullptr);
}

void on_window_response(GtkDialog* dialog, gint response, gpointer data) {
  // Any other response, including closing the window, only destroys the dialog.
  if (response == GTK_RESPONSE_ACCEPT) open_folder(static_cast<const char*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Without a notification service: a message window that does not hold the page.
void show_window(const Notice& notice) {
  Shell& shell = *notice.shell;
  if (shell.closed || shell.window == nullptr) return;
  // Texts go in as "%s" arguments, so that a percent sign in a file name is not read as a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(shell.window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                             GTK_BUTTONS_NONE, "%s", notice.texts.summary.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           notice.texts.body.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), notice.texts.open_folder.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), notice.texts.close.c_str(), GTK_RESPONSE_CLOSE);
  gtk_window_set_title(GTK_WINDOW(dialog), notice.app_name.c_str());
  // The handler gets its own copy of the folder, because the callers delete the notice as soon as
  // show_window returns; the lambda frees that copy along with the closure.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_window_response), g_strdup(notice.folder.c_str()),
      [](gpointer data, GClosure*) { g_free(data); }, G_CONNECT_DEFAULT);
  gtk_widget_show(dialog);
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    guint32 id = 0;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)"))) g_variant_get(reply, "(u)", &id);
    // Filing the folder under the id the service returned is what lets a later ActionInvoked open
    // it.
    shown_folders()[id] = notice->folder;
    g_variant_unref(reply);
  } else {
    g_error_free(error);
    show_window(*notice);
  }
  // Last step of the chain on success and failure alike: the bus reference goes first, as it is
  // reached through the notice.
  g_object_unref(notice->bus);
  delete notice;
}

// Takes over the notice and passes it on to on_notified. `markup` decides whether the body is
// escaped: "a&b.png" must be sent as "a&amp;b.png" to a service that parses markup, but would show
// the entity literally in one that does not.
void notify(Notice* notice, bool markup) {
  std::string body = notice->texts.body;
  if (markup) {
    gchar* escaped = g_markup_escape_text(body.c_str(), -1);
    body = escaped;
    g_free(escaped);
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // Actions are a flat list of key and label pairs. "default" stands for activating the notice
  // itself, and on_notice_signal treats it like the button.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", notice->texts.open_folder.c_str());
  g_variant_builder_add(&actions, "s", kOpenAction);
  g_variant_builder_add(&actions, "s", notice->texts.open_folder.c_str());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("transfer.complete"));
  // Subscribed before the call, so that the signals of this notice cannot come ahead of the
  // handler.
  watch_notices(notice->bus);
  // The 0 replaces no earlier notice, so each download gets its own. g_variant_new consumes both
  // builders, which therefore need no clearing.
  g_dbus_connection_call(
      notice->bus, kService, kPath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", notice->app_name.c_str(), 0u, "folder-download",
                    notice->texts.summary.c_str(), body.c_str(), &actions, &hints, kNoticeMs),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified, notice);
}

// The service's capabilities say whether it reads the body as markup.
void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // A session without the service ends up here, and the message window takes over.
  if (reply == nullptr) {
    g_error_free(error);
    show_window(*notice);
    g_object_unref(notice->bus);
    delete notice;
    return;
  }
  bool markup = false;
  GVariantIter* names = nullptr;
  // "(as)" allocates the iterator, which must be freed, while "&s" borrows each name from `reply`;
  // the reply is released only after the loop.
  g_variant_get(reply, "(as)", &names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name))
    markup = markup || g_str_equal(name, "body-markup");
  g_variant_iter_free(names);
  g_variant_unref(reply);
  notify(notice, markup);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  GError* error = nullptr;
  notice->bus = g_bus_get_finish(result, &error);
  // No connection was obtained, so unlike in the later callbacks there is no bus reference to
  // drop.
  if (notice->bus == nullptr) {
    g_error_free(error);
    show_window(*notice);
    delete notice;
    return;
  }
  g_dbus_connection_call(notice->bus, kService, kPath, kService, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         on_capabilities, notice);
}

void on_language(GObject* view, GAsyncResult* result, gpointer data) {
  auto* notice = static_cast<Notice*>(data);
  // Stays empty when the script fails or gives no string, and download_notice_texts then picks
  // Chinese.
  std::string lang;
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      lang = text;
      g_free(text);
    }
    g_object_unref(value);
  } else {
    g_error_free(error);
  }
  // The texts are set before the bus is asked for, because each later failure may need them for
  // the window.
  notice->texts = download_notice_texts(lang, notice->file, notice->folder);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, notice);
}

}  // namespace

void show_download_notice(Shell& shell, const std::string& path) {
  if (shell.closed || shell.view == nullptr) return;
  // "/data/in/a (2).png" gives "a (2).png" and "/data/in". Both are allocated by GLib and copied
  // into the notice before being freed.
  gchar* file = g_path_get_basename(path.c_str());
  gchar* folder = g_path_get_dirname(path.c_str());
  auto* notice = new Notice{&shell, shell.context.package_info.name, file, folder, {}};
  g_free(file);
  g_free(folder);
  // Starts the asynchronous chain on_language, on_bus, on_capabilities, on_notified.
  webkit_web_view_evaluate_javascript(shell.view, "document.documentElement.lang", -1, nullptr,
                                      nullptr, nullptr, on_language, notice);
}

}  // namespace quorvel::shell
