// The window `main`: no native frame, so it carries resize edges of its own: eight thin
// input areas over the web view's border that start a resize drag of the window manager.
#include "shell/shell.h"
#include "shell/start_theme.h"

#include <cstdio>

#if defined(GDK_WINDOWING_X11) && defined(QUORVEL_X11)
#define QUORVEL_KEEP_X11_CONTENT 1
#include <gdk/gdkx.h>
#endif

namespace quorvel::shell {
namespace {

constexpr int kEdge = 5;
constexpr int kCorner = 12;

struct EdgeShape {
  GdkWindowEdge edge;
  const char* cursor;
  GtkAlign halign;
  GtkAlign valign;
  int width;   // -1: fill
  int height;  // -1: fill
};

constexpr EdgeShape kEdges[8] = {
    {GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kEdge},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kEdge},
    {GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL, kEdge, -1},
    {GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL, kEdge, -1},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START, kCorner, kCorner},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START, kCorner, kCorner},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END, kCorner, kCorner},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END, kCorner, kCorner},
};

struct EdgeContext {
  Shell* shell;
  const EdgeShape* shape;
};

void on_edge_realize(GtkWidget* widget, gpointer data) {
  const EdgeShape& shape = *static_cast<EdgeContext*>(data)->shape;
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), shape.cursor);
  gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

gboolean on_edge_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* context = static_cast<EdgeContext*>(data);
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  gtk_window_begin_resize_drag(context->shell->window, context->shape->edge,
                               static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

void free_edge_context(gpointer data, GClosure*) { delete static_cast<EdgeContext*>(data); }

// The window and the web view show the page's background until the page's first frame, so
// nothing flashes: the background of the colour theme the page drew last.
GdkRGBA start_background(Shell& shell, const config::WindowSettings& settings) {
  shell.theme_hint_path = theme_hint_path(g_get_user_config_dir(), shell.context.config.identifier);
  shell.drawn_theme = load_theme_hint(shell.theme_hint_path);
  const StartColour colour = start_colour(settings.background_color, shell.drawn_theme);
  return {colour.red, colour.green, colour.blue, colour.alpha};
}

void paint_window_background(GtkWindow* window, const GdkRGBA& colour) {
  GtkCssProvider* css = gtk_css_provider_new();
  gchar* text = gdk_rgba_to_string(&colour);
  std::string rule = std::string("window { background-color: ") + text + "; }";
  g_free(text);
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

bool is_dark(const GdkRGBA& colour) {
  return theme_of_colour(colour.red, colour.green, colour.blue) == PageTheme::Dark;
}

// Without a compositing window manager X asks the window to redraw what a closed tooltip,
// pop-up or dialog uncovered, and the web view's GTK 3 renderer does not paint such areas
// again from its last frame: the window's background stayed there. So the X server keeps the
// window's content itself, as a compositing manager would.
void on_realize_keep_content(GtkWidget* widget, gpointer) {
#ifdef QUORVEL_KEEP_X11_CONTENT
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return;
  XSetWindowAttributes attributes{};
  attributes.backing_store = Always;
  XChangeWindowAttributes(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), CWBackingStore,
                          &attributes);
#else
  (void)widget;
#endif
}

// A frameless window casts a shadow on a compositing desktop as a client-side-decorated one:
// GTK draws the shadow around an empty title bar of no height, and of the decoration only the
// shadow is kept (no rounded corners, no outline). A maximized, full-screen or tiled window
// casts none. Without compositing the window stays undecorated.
constexpr char kShadowStyle[] = R"(
decoration { border-radius: 0; border-width: 0; box-shadow: 0 3px 9px 1px rgba(0, 0, 0, 0.5); }
decoration:backdrop { box-shadow: 0 2px 6px 2px rgba(0, 0, 0, 0.2); }
window.maximized decoration, window.fullscreen decoration, window.tiled decoration,
window.tiled-top decoration, window.tiled-bottom decoration, window.tiled-left decoration,
window.tiled-right decoration { box-shadow: none; }
.titlebar { min-height: 0; padding: 0; border: none; box-shadow: none; background: none; }
)";

// GTK draws the shadow only where the screen composites and, on X11, the window manager takes
// the shadow's margin from _GTK_FRAME_EXTENTS; elsewhere it would draw a solid border.
bool shadow_drawn_by_gtk(GdkScreen* screen) {
  if (!gdk_screen_is_composited(screen) || gdk_screen_get_rgba_visual(screen) == nullptr) {
    return false;
  }
#if defined(GDK_WINDOWING_X11) && defined(QUORVEL_X11)
  if (GDK_IS_X11_SCREEN(screen)) {
    return gdk_x11_screen_supports_net_wm_hint(
               screen, gdk_atom_intern_static_string("_GTK_FRAME_EXTENTS")) != FALSE;
  }
#endif
  return true;
}

bool cast_shadow(GtkWindow* window) {
  if (!shadow_drawn_by_gtk(gtk_window_get_screen(window))) return false;
  GtkWidget* empty_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(empty_bar, TRUE);
  gtk_window_set_titlebar(window, empty_bar);
  gtk_window_set_decorated(window, TRUE);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kShadowStyle, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  return true;
}

// A maximized or full-screen window is not resized from its edges.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  bool edges =
      (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0 &&
      gtk_window_get_resizable(shell.window);
  for (GtkWidget* edge : shell.resize_edges) gtk_widget_set_visible(edge, edges);
  return FALSE;
}

// A close from the window manager (its close button, Alt+F4) first fires the page's page-hide
// handlers, which store what still waits on a timer (the article's working text): destroying the
// view fires none. The window goes when that script has answered, or after kPageHideWaitMs when
// the page does not answer. The title bar's close stores before it asks (its own command).
constexpr guint kPageHideWaitMs = 1000;

struct PendingClose {
  GtkWidget* window;
  guint timer = 0;
  int waiting = 2;  // the script's answer and the timer; freed after both or at destroy
};

void finish_close(PendingClose* pending) {
  if (pending->window != nullptr) {
    GtkWidget* window = pending->window;
    pending->window = nullptr;
    gtk_widget_destroy(window);
    g_object_unref(window);
  }
  if (--pending->waiting == 0) delete pending;
}

void on_page_hidden(GObject* view, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingClose*>(data);
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  if (pending->timer != 0) {
    g_source_remove(pending->timer);
    pending->timer = 0;
    --pending->waiting;
  }
  finish_close(pending);
}

gboolean on_page_hide_timeout(gpointer data) {
  auto* pending = static_cast<PendingClose*>(data);
  pending->timer = 0;
  finish_close(pending);
  return G_SOURCE_REMOVE;
}

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.view == nullptr) return FALSE;
  if (shell.closing) return TRUE;
  shell.closing = true;
  auto* pending = new PendingClose{GTK_WIDGET(g_object_ref(window))};
  pending->timer = g_timeout_add(kPageHideWaitMs, on_page_hide_timeout, pending);
  static constexpr char kScript[] =
      "window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false})); null";
  webkit_web_view_evaluate_javascript(shell.view, kScript, -1, nullptr, nullptr, nullptr,
                                      on_page_hidden, pending);
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.closed = true;
  shell.queue->close();
  shell.view = nullptr;
  shell.window = nullptr;
  gtk_main_quit();
}

}  // namespace

void create_main_window(Shell& shell, const config::WindowSettings& settings) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  shell.window = window;
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, static_cast<gint>(settings.width),
                              static_cast<gint>(settings.height));
  GdkGeometry hints{};
  int mask = 0;
  if (settings.min_width || settings.min_height) {
    hints.min_width = static_cast<gint>(settings.min_width.value_or(0));
    hints.min_height = static_cast<gint>(settings.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width || settings.max_height) {
    hints.max_width = static_cast<gint>(settings.max_width.value_or(G_MAXSHORT));
    hints.max_height = static_cast<gint>(settings.max_height.value_or(G_MAXSHORT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0)
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  if (settings.x && settings.y) {
    gtk_window_move(window, static_cast<gint>(*settings.x), static_cast<gint>(*settings.y));
  } else if (settings.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_decorated(window, settings.decorations);
  shell.casts_shadow = !settings.decorations && settings.shadow && cast_shadow(window);
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_deletable(window, settings.closable);
  gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
  gtk_window_set_keep_above(window, settings.always_on_top);
  gtk_window_set_keep_below(window, settings.always_on_bottom);
  gtk_window_set_accept_focus(window, settings.focusable);
  gtk_window_set_focus_on_map(window, settings.focus);
  if (settings.visible_on_all_workspaces) gtk_window_stick(window);

  const config::WindowIcon& icon = shell.context.default_window_icon;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);

  GdkRGBA background = start_background(shell, settings);
  paint_window_background(window, background);
  g_signal_connect_after(window, "realize", G_CALLBACK(on_realize_keep_content), nullptr);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window), overlay);
  WebKitWebView* view = create_web_view(shell);
  webkit_web_view_set_background_color(view, &background);
  gboolean session_dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &session_dark,
               nullptr);
  shell.gtk_prefers_dark_at_start = session_dark != FALSE;
  prefer_dark_widgets(is_dark(background));
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  for (std::size_t i = 0; i < 8; ++i) {
    const EdgeShape& shape = kEdges[i];
    GtkWidget* edge = gtk_event_box_new();
    gtk_widget_set_halign(edge, shape.halign);
    gtk_widget_set_valign(edge, shape.valign);
    gtk_widget_set_size_request(edge, shape.width, shape.height);
    gtk_widget_add_events(edge, GDK_BUTTON_PRESS_MASK);
    auto* context = new EdgeContext{&shell, &shape};
    g_signal_connect(edge, "realize", G_CALLBACK(on_edge_realize), context);
    g_signal_connect_data(edge, "button-press-event", G_CALLBACK(on_edge_press), context,
                          free_edge_context, static_cast<GConnectFlags>(0));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), edge);
    shell.resize_edges[i] = edge;
  }
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &shell);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);

  if (settings.fullscreen) gtk_window_fullscreen(window);
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (!settings.resizable) {
      for (GtkWidget* edge : shell.resize_edges) gtk_widget_hide(edge);
    }
    if (settings.focus) gtk_window_present(window);
  }
}

}  // namespace quorvel::shell
