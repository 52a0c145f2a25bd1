#include "run_app.h"

#include <unistd.h>

#include <cstdio>

#include "bridge_script.h"
#include "context_thread.h"
#include "credentials/secret_service_store.h"
#include "embedded_assets.h"
#include "shell.h"

namespace quorvel::shell {
namespace {

[[noreturn]] void fail_at_once(const char* what, const std::string& detail) {
  std::fprintf(stderr, "quorvel: %s: %s\n", what, detail.c_str());
  std::fflush(stderr);
  _exit(101);
}

// The loop is ready: every window with create-at-start, in list order.
gboolean on_ready(gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  for (const config::WindowSettings& window : shell.context.config.app.windows) {
    if (window.create_at_start) create_main_window(shell, window);
  }
  if (shell.window == nullptr) gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int run_app_with(const std::function<config::AppContext()>& build, const RunOptions& options) {
  ContextBuild built = build_context_on_thread(build);
  if (!built.start_error.empty()) fail_at_once("unable to create thread with 8MiB stack", built.start_error);
  if (!built.context) {
    fail_at_once("the generated application context failed during its creation", built.build_error);
  }

  g_set_prgname(built.context->config.main_binary_name.value_or("quorvel").c_str());
  g_set_application_name(built.context->config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    fail_at_once("running the application failed", "cannot open the display");
  }

  // The shell lives until the process ends; nothing tears it down.
  auto* shell = new Shell(std::move(*built.context));
  shell->automation = options.automation;
  try {
    shell->token = random_token();
  } catch (const std::exception& error) {
    fail_at_once("running the application failed", error.what());
  }
  shell->executor = std::make_unique<commands::TaskExecutor>(4);
  shell->commands.credentials = credentials::make_secret_service_store();
  shell->commands.spawn_task = shell->executor->spawner();
  // The Secret Service calls block for a D-Bus round trip, or for as long as an unlock prompt
  // is up: they run off this thread, one after another, so the window keeps drawing.
  shell->store_lane = std::make_unique<commands::TaskExecutor>(1, commands::PoolGrowth::Never);
  shell->commands.spawn_store_task = shell->store_lane->spawner();
  std::shared_ptr<MainQueue> queue = shell->queue;
  shell->commands.hand_back = [queue](std::function<void()> closure) { queue->post(std::move(closure)); };
  shell->commands.emit_event = [shell](std::string name, std::string payload) {
    emit_event(*shell, std::move(name), std::move(payload));
  };
  create_web_context(*shell);

  g_idle_add(on_ready, shell);
  gtk_main();

  // The window is gone. Tasks still running are abandoned: nothing waits for them, and the
  // closed queue drops whatever they hand back.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

int run_app(const RunOptions& options) {
  config::FrontendAssets assets = config::embedded_frontend_assets();
  return run_app_with([assets] { return config::build_app_context(assets); }, options);
}

}  // namespace quorvel::shell
