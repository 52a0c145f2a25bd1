// The window's file drag-and-drop switch. On: a drag from another program that carries a
// URI list (files, or links from a browser) is the shell's, and the shell takes no drop, so
// the web view never loads what was dropped. Drags inside the page and dropped plain text
// still reach it. Off: the web view handles every drop itself.
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

bool is_outside_uri_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // a drag within the page
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
    bool uris = g_strcmp0(name, "text/uri-list") == 0;
    g_free(name);
    if (uris) return true;
  }
  return false;
}

// Handlers run before the web view's own, and a handled signal stops there.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_outside_uri_drag(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_outside_uri_drag(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  if (is_outside_uri_drag(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

}  // namespace

void guard_file_drops(WebKitWebView* view, bool drag_drop_enabled) {
  if (!drag_drop_enabled) return;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), nullptr);
}

}  // namespace quorvel::shell
