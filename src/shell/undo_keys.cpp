// ctrl+z, ctrl+shift+z and ctrl+y undo and redo in the page's editable fields. WebKit leaves
// these keys to the program that embeds it: the page sees each first, and a key it leaves
// unhandled comes back to the view, where the shell runs the view's own undo or redo on the
// field's history.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/shell.h"

namespace quorvel::shell {
namespace {

enum class HistoryKey { None, Undo, Redo };

HistoryKey history_key(const GdkEventKey* event) {
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_z) return HistoryKey::Undo;
  if (modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && key == GDK_KEY_z) return HistoryKey::Redo;
  if (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_y) return HistoryKey::Redo;
  return HistoryKey::None;
}

// Runs after the view's own handler, which takes every key to the page: only a key the page
// left unhandled gets here, handed to the view again by WebKit.
gboolean on_unhandled_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const HistoryKey wanted = history_key(event);
  if (wanted == HistoryKey::None) return FALSE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  // The selection's editor state: a paste is open only where the caret stands in an editable
  // field (a text field, a text area, an editable element).
  WebKitEditorState* state = webkit_web_view_get_editor_state(view);
  if (state == nullptr || !webkit_editor_state_is_paste_available(state)) return FALSE;
  webkit_web_view_execute_editing_command(
      view, wanted == HistoryKey::Undo ? WEBKIT_EDITING_COMMAND_UNDO : WEBKIT_EDITING_COMMAND_REDO);
  return TRUE;
}

}  // namespace

void undo_in_fields(WebKitWebView* view) {
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_unhandled_key), nullptr);
}

}  // namespace quorvel::shell
