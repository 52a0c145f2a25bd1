// `write_article_clipboard`: the article HTML and its text as exact clipboard items. The web
// view's own copy rewrites copied HTML (colours, added styles), so the shell writes the system
// clipboard itself. A bare name of the shell: only the app's own top frame reaches it.
#include "shell/clipboard_items.h"
#include "shell/plugin_commands.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr std::string_view kCommand = "write_article_clipboard";

// GTK calls this whenever a program asks for the clipboard's contents, which may be long after the
// command was answered. The bytes are chosen by the target's name.
void answer_target(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
  const auto& items = *static_cast<const ArticleClipboard*>(data);
  // gdk_atom_name returns a new string, which is copied and then freed here.
  gchar* target_name = gdk_atom_name(gtk_selection_data_get_target(selection));
  std::string target = target_name != nullptr ? target_name : "";
  g_free(target_name);
  if (std::optional<std::string_view> bytes = clipboard_bytes(items, target)) {
    // The 8 is the width of one unit in bits: the data is plain bytes, passed on without
    // conversion.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes->data()),
                           static_cast<gint>(bytes->size()));
  } else {
    // Reached for the offered targets without exact bytes, such as "STRING" and "COMPOUND_TEXT".
    // GTK converts the UTF-8 text to the encoding the target calls for.
    gtk_selection_data_set_text(selection, items.text.c_str(),
                                static_cast<gint>(items.text.size()));
  }
}

// GTK calls this when the clipboard's contents are replaced or cleared; until then answer_target
// may still read the items.
void drop_items(GtkClipboard*, gpointer data) { delete static_cast<ArticleClipboard*>(data); }

void write_article(Shell& shell, const nlohmann::json& args, commands::Resolver& resolve) {
  const std::string* html = string_arg(args, "html", kCommand, resolve);
  if (html == nullptr) return;
  const std::string* text = string_arg(args, "text", kCommand, resolve);
  if (text == nullptr) return;
  // Without a window the default display serves, and that may be null as well.
  GdkDisplay* display = shell.window != nullptr ? gtk_widget_get_display(GTK_WIDGET(shell.window))
                                                : gdk_display_get_default();
  if (display == nullptr) {
    answer_error(resolve, "clipboard unavailable: no display");
    return;
  }
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  for (std::string_view target : kOfferedTargets) {
    // gdk_atom_intern reads up to a terminating zero, which a string_view does not promise; these
    // views are made from literals, which have one. The two zeros are flags and an info number
    // that answer_target ignores.
    gtk_target_list_add(list, gdk_atom_intern(target.data(), FALSE), 0, 0);
  }
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  // The strings are copied because the arguments belong to this call, while requests for the data
  // come later.
  auto* items = new ArticleClipboard{*html, *text};
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  // On success the items belong to the clipboard and drop_items frees them. The target table is
  // copied, so it can be freed straight after.
  gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                               answer_target, drop_items, items);
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
  if (!taken) {
    // When the clipboard is not taken GTK ignores both callbacks, so drop_items will not run and
    // the items are freed here.
    delete items;
    answer_error(resolve, "clipboard unavailable: the clipboard could not be taken");
    return;
  }
  answer_json(resolve, nullptr);
}

}  // namespace

std::vector<PluginCommand> clipboard_commands() { return {{kCommand, write_article}}; }

}  // namespace quorvel::shell
