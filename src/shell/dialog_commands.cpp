// plugin:dialog: the file-open and file-save dialogs, which extend the file scope with what
// they return, and the message box through which the page's alerts appear. The web view's
// own script dialogs never show: they take the same road as the page script's alert and
// confirm, and the permission table decides.
#include <memory>

#include "shell/plugin_commands.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// A value of another type counts as missing, so the fallback is used and no error is answered.
std::string text_or(const Json& args, const char* key, std::string fallback) {
  auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Only a JSON true counts: 1 or "true" gives false, as a missing key does.
bool flag(const Json& args, const char* key) {
  auto found = args.find(key);
  return found != args.end() && found->is_boolean() && found->get<bool>();
}

// Name filters: [{name, extensions: ["md", "txt"]}].
void add_filters(GtkFileChooser* chooser, const Json& args) {
  auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const Json& item : *filters) {
    // Malformed entries are passed over one by one, and the rest of the list still applies.
    if (!item.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_or(item, "name", "").c_str());
    auto extensions = item.find("extensions");
    if (extensions != item.end() && extensions->is_array()) {
      for (const Json& ext : *extensions) {
        if (!ext.is_string()) continue;
        // "md" becomes "*.md". A lone "*" stays as it is, because "*.*" would leave out names
        // without a dot.
        std::string pattern = "*." + ext.get<std::string>();
        if (ext.get<std::string>() == "*") pattern = "*";
        gtk_file_filter_add_pattern(filter, pattern.c_str());
      }
    }
    // The new filter's floating reference passes to the chooser, so it is not released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// What a file dialog needs once the user has answered. It is allocated on the heap because the
// command has returned by then, and the response handler frees it.
struct PendingDialog {
  Shell* shell;
  commands::Resolver resolve;
  bool directory = false;
  bool recursive = false;
  bool multiple = false;
  bool save = false;
};

// Takes back ownership of the pending state, so every way out of this handler frees it. Any
// response but acceptance leaves the answer null, which is how the page sees a cancelled dialog.
void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    Json paths = Json::array();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = files; item != nullptr; item = item->next) {
      std::string path(static_cast<char*>(item->data));
      g_free(item->data);
      // The scope is widened before the page is answered, so the page can use a path as soon as it
      // has it. A chosen directory takes in its subdirectories only when `recursive` was asked
      // for.
      if (pending->directory) {
        pending->shell->scope.allow_directory(path, pending->recursive);
      } else {
        pending->shell->scope.allow_file(path);
      }
      paths.push_back(path);
    }
    // The names were freed one by one in the loop; this frees only the list's links.
    g_slist_free(files);
    // With `multiple` the answer is an array even for one file: ["/docs/a.md"], against plain
    // "/docs/a.md" without it.
    if (pending->multiple) {
      answer = paths;
    } else if (!paths.empty()) {
      answer = paths.front();
    }
  }
  // A native chooser is not a widget that its parent window owns, so the reference from its
  // creation is dropped here.
  g_object_unref(dialog);
  // Once the shell has closed, the answer is dropped.
  if (!pending->shell->closed) answer_json(pending->resolve, answer);
}

// Sets up and shows the dialog, then returns without waiting. The command stays unanswered until
// on_file_dialog_response runs, so the interface keeps working meanwhile.
void run_file_dialog(Shell& shell, const Json& args, commands::Resolver& resolve, bool save) {
  auto pending = std::make_unique<PendingDialog>();
  pending->shell = &shell;
  pending->save = save;
  // A save names one file, so `directory` and `multiple` are ignored for it.
  pending->directory = !save && flag(args, "directory");
  pending->recursive = flag(args, "recursive");
  pending->multiple = !save && flag(args, "multiple");
  GtkFileChooserAction action = save                 ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : pending->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = text_or(args, "title", "");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.empty() ? nullptr : title.c_str(), shell.window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
  // The response handler reads file names, and only local files are sure to have one.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  std::string default_path = text_or(args, "defaultPath", "");
  if (!default_path.empty()) {
    // An absolute path is split: "/docs/a.md" opens the chooser in "/docs", and a save also
    // suggests the name "a.md". A relative path is only a suggested name for a save, and is
    // ignored when opening.
    if (default_path[0] == '/') {
      gchar* folder = g_path_get_dirname(default_path.c_str());
      gchar* base = g_path_get_basename(default_path.c_str());
      gtk_file_chooser_set_current_folder(chooser, folder);
      if (save) gtk_file_chooser_set_current_name(chooser, base);
      g_free(folder);
      g_free(base);
    } else if (save) {
      gtk_file_chooser_set_current_name(chooser, default_path.c_str());
    }
  }
  add_filters(chooser, args);
  // The resolver is moved only now, when nothing below can still refuse the command.
  pending->resolve = std::move(resolve);
  // The signal carries a bare pointer, so ownership is released here and taken up again by the
  // response handler.
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_dialog_response), pending.release());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void open(Shell& shell, const Json& args, commands::Resolver& resolve) {
  run_file_dialog(shell, args, resolve, false);
}

void save(Shell& shell, const Json& args, commands::Resolver& resolve) {
  run_file_dialog(shell, args, resolve, true);
}

// The message box's counterpart of PendingDialog, freed by on_message_response.
struct PendingMessage {
  Shell* shell;
  commands::Resolver resolve;
};

// The answer is true only for the OK button. Closing the box another way, with Escape for example,
// gives a different response and so false.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (!pending->shell->closed) answer_json(pending->resolve, response == GTK_RESPONSE_OK);
}

// Shows the box and returns at once; the answer follows from on_message_response. A `kind` other
// than "error" or "warning" is shown as information.
void message(Shell& shell, const Json& args, commands::Resolver& resolve) {
  const std::string* text = string_arg(args, "message", "plugin:dialog|message", resolve);
  if (text == nullptr) return;
  std::string kind = text_or(args, "kind", "info");
  GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                            : GTK_MESSAGE_INFO;
  // The text goes in as an argument of "%s", because GTK would read a percent sign in it as a
  // format directive.
  GtkWidget* dialog = gtk_message_dialog_new(shell.window, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK,
                                             "%s", text->c_str());
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_title(GTK_WINDOW(dialog),
                       text_or(args, "title", shell.context.package_info.name).c_str());
  // The resolver moves into the pending state, so `resolve` must not be used after this.
  auto* pending = new PendingMessage{&shell, std::move(resolve)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
  gtk_widget_show(dialog);
}

// What the page does not wait for: an alert's answer, or a refusal it cannot be told.
void answer_nobody(commands::Answer) {}

// Handles the dialogs that the web view itself would raise for a page's script. Alerts and
// confirmations are routed as commands, with the same permission check as a message from the
// bridge, and the script is answered through the dialog object.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const char* text = webkit_script_dialog_get_message(dialog);
  // A null message becomes the empty string, so the command finds the string it requires.
  Json args = {{"message", text != nullptr ? text : ""}};
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      // The router takes its arguments as JSON text, as they come from the page, so the object is
      // written out first.
      route_bridge_message(shell, "plugin:dialog|message", to_json_text(args), answer_nobody);
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      // Not granted: refused by the table, so the page's question is answered "no".
      route_bridge_message(shell, "plugin:dialog|confirm", to_json_text(args), answer_nobody);
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // No prompt dialog: the page gets null, as for a cancelled prompt.
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // The page saves as it changes; leaving it asks nothing.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
  }
  // TRUE tells WebKit that the dialog has been dealt with, so it does not show its own.
  return TRUE;
}

}  // namespace

// The handler keeps the shell's address, so the shell must outlive the view's signals.
void connect_script_dialogs(Shell& shell, WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), &shell);
}

// There is no entry for "plugin:dialog|confirm", though on_script_dialog routes that name: it is
// sent to be refused.
std::vector<PluginCommand> dialog_commands() {
  return {{"plugin:dialog|open", open},
          {"plugin:dialog|save", save},
          {"plugin:dialog|message", message}};
}

}  // namespace quorvel::shell
