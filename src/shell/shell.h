// The running shell: the application context, the window `main` with its web view, and what
// the page's commands act on. Lives on the main thread for the life of the process.
#pragma once

#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/invocation.h"
#include "commands/task_executor.h"
#include "config/app_context.h"
#include "shell/event_names.h"
#include "shell/file_scope.h"
#include "shell/main_queue.h"
#include "shell/plugin_commands.h"
#include "shell/start_theme.h"

namespace quorvel::shell {

struct PointerPress {
  guint button = 0;
  double x_root = 0;
  double y_root = 0;
  guint32 time = 0;
};

struct PluginState;  // plugins/plugin_state.h
struct PluginStateDeleter {
  void operator()(PluginState* state) const;
};

struct Shell {
  explicit Shell(config::AppContext built) : context(std::move(built)) {}

  config::AppContext context;
  bool automation = false;                   // test builds only: driven through WebKitWebDriver
  std::vector<PluginCommand> test_commands;  // test builds only: the test program's bare names
  std::string token;  // carried by every bridge message of the app's top frame

  GtkWindow* window = nullptr;
  std::array<GtkWidget*, 8> resize_edges{};
  WebKitWebContext* web_context = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;

  FileScope scope;
  EventListeners listeners;
  std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
  std::unique_ptr<commands::TaskExecutor> executor;
  std::unique_ptr<commands::TaskExecutor> store_lane;  // one worker: key commands in order
  std::unique_ptr<commands::TaskExecutor> local_lane;  // one worker, made on first use: large
                                                       // answers of the shell's own commands
  commands::CommandContext commands;
  PointerPress last_press;
  // plugins/: what the plug-in commands the page's own code never sends keep for it.
  std::unique_ptr<PluginState, PluginStateDeleter> plugins;
  bool closed = false;
  bool closing = false;  // main_window.cpp: a window manager's close waits on the page
  // GTK's prefer-dark switch as the session set it, before the shell follows the page's colour.
  bool gtk_prefers_dark_at_start = false;
  // main_window.cpp: a frameless window drawn client-side for its shadow (compositing only).
  bool casts_shadow = false;
  // main_window.cpp: where the page's last colour theme is kept for the next start's colour.
  std::string theme_hint_path;
  std::optional<PageTheme> drawn_theme;
};

// web_view.cpp: the web context with its profile folder and the app scheme, and the web view
// of the window with the bridge, the navigation lock and its signals.
// Before any other thread starts: without a GPU, the web processes paint on the CPU.
void paint_on_cpu_without_gpu();
void create_web_context(Shell& shell);
WebKitWebView* create_web_view(Shell& shell);
std::string profile_folder();

// downloads.cpp: downloads the page starts go into the download folder without a dialog.
void save_page_downloads(Shell& shell);
// download_notice.cpp: a finished download's notice, in the page's language, with a button that
// opens its folder.
void show_download_notice(Shell& shell, const std::string& path);

// dialog_commands.cpp: the web view's own alert, confirm and prompt dialogs never show.
void connect_script_dialogs(Shell& shell, WebKitWebView* view);

// file_drops.cpp: with the switch on, files dragged in from other programs are refused by
// the shell before the web view sees them, so a drop never replaces the page.
void guard_file_drops(WebKitWebView* view, bool drag_drop_enabled);

// tooltip_commands.cpp: takes down the view's tool tip (a dialog, panel or menu opens).
void hide_view_tooltip(Shell& shell);

// window_theme_commands.cpp: the shell's pop-ups and dialogs take the dark or the light variant
// of the toolkit's theme; follow_page_theme also keeps `theme` for the next start's colour.
void prefer_dark_widgets(bool dark);
void follow_page_theme(Shell& shell, PageTheme theme);

// key_order_gate.cpp: a pointer button event waits until the page has seen the keys handed to
// the view before it (KeyOrder).
void keep_clicks_behind_keys(WebKitUserContentManager* content, WebKitWebView* view);

// undo_keys.cpp: ctrl+z, ctrl+shift+z and ctrl+y that the page leaves unhandled undo and redo
// in the focused editable field.
void undo_in_fields(WebKitWebView* view);

// main_window.cpp: the window of WindowSettings with resize edges of its own.
void create_main_window(Shell& shell, const config::WindowSettings& settings);

// events.cpp: emits an event to the page's listeners; callable from any thread.
// The receipt is kept until the page's receiver has run for the event, or the event is dropped.
void emit_event(Shell& shell, std::string name, std::string payload_json,
                commands::EventReceipt receipt = {});

// bridge_router.cpp: one message of the page's bridge.
// The arguments' JSON text is read where it lies; the command layer gets them parsed.
void route_bridge_message(Shell& shell, std::string cmd, std::string_view args_json,
                          commands::Resolver resolve);

}  // namespace quorvel::shell
