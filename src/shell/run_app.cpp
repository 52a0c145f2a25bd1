#include "shell/run_app.h"

#include <unistd.h>

#include <cstdio>

#include "credentials/secret_service_store.h"
#include "runtime/stack_guard.h"
#include "shell/bridge_script.h"
#include "shell/context_thread.h"
#include "shell/embedded_assets.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr std::size_t kWorkerThreads = 4;

void report(const char* line) {
  std::fprintf(stderr, "quorvel: %s\n", line);
  std::fflush(stderr);
}

void create_configured_windows(Shell& shell) {
  for (const config::WindowSettings& window : shell.context.config.app.windows) {
    if (window.create_at_start) create_main_window(shell, window);
  }
}

// The web view's script engine puts a fault handler of its own over the overflow report's when
// it first starts, which comes later than the web view's making. Started from an idle of low
// priority, after the window's drawing and while the main thread waits on the page, the
// engine's handler goes below ours.
gboolean put_overflow_report_on_top(gpointer) {
  g_object_unref(jsc_context_new());
  runtime::install_stack_overflow_report();
  return G_SOURCE_REMOVE;
}

struct Startup {
  Shell* shell;
  std::function<void(Shell&)> create_windows;
  std::string setup_error;
};

// The loop is ready: every window with create-at-start, in list order. A failure leaves the
// loop and is reported by run_app.
gboolean on_ready(gpointer data) {
  auto& startup = *static_cast<Startup*>(data);
  try {
    startup.create_windows(*startup.shell);
    if (startup.shell->window == nullptr || startup.shell->view == nullptr) {
      startup.setup_error = "the window or its web view was not created";
    }
    g_idle_add_full(G_PRIORITY_LOW, put_overflow_report_on_top, nullptr, nullptr);
  } catch (const std::exception& error) {
    startup.setup_error = error.what();
  }
  if (!startup.setup_error.empty()) gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// GTK, the worker threads and the web context; a failure is fatal.
Shell* build_application(config::AppContext context, const RunOptions& options) {
  paint_on_cpu_without_gpu();
  g_set_prgname(context.config.main_binary_name.value_or("quorvel").c_str());
  g_set_application_name(context.config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");

  // The shell lives until the process ends; nothing tears it down.
  auto* shell = new Shell(std::move(context));
  shell->automation = options.automation;
  shell->test_commands = options.test_commands;
  shell->token = random_token();
  shell->executor = options.start_workers ? options.start_workers()
                                          : std::make_unique<commands::TaskExecutor>(
                                                kWorkerThreads, commands::PoolGrowth::WhenBusy,
                                                commands::kMaxRunningTasks);
  shell->commands.credentials = credentials::make_secret_service_store();
  shell->commands.spawn_task = shell->executor->spawner();
  shell->commands.pause_task = shell->executor->pauser();
  shell->commands.outbound.weread_gateway = options.weread_gateway;
  // The Secret Service calls block for a D-Bus round trip, or for as long as an unlock prompt
  // is up: they run off this thread, one after another, so the window keeps drawing.
  shell->store_lane = std::make_unique<commands::TaskExecutor>(1, commands::PoolGrowth::Never);
  shell->commands.spawn_store_task = shell->store_lane->spawner();
  std::shared_ptr<MainQueue> queue = shell->queue;
  shell->commands.hand_back = [queue](std::function<void()> closure) {
    queue->post(std::move(closure));
  };
  shell->commands.emit_event = [shell](std::string name, std::string payload,
                                       commands::EventReceipt receipt) {
    emit_event(*shell, std::move(name), std::move(payload), std::move(receipt));
  };
  create_web_context(*shell);
  save_page_downloads(*shell);
  return shell;
}

}  // namespace

int run_app_with(const std::function<config::AppContext()>& build, const RunOptions& options) {
  ContextBuild built = build_context_on_thread(build);
  if (!built.start_error.empty()) {
    throw FatalError("unable to create thread with 8MiB stack: " + built.start_error);
  }
  if (!built.context) {
    // The context thread's failure ends the process at once: no clean-up, no window.
    report(("the generated application context failed during its creation: " + built.build_error)
               .c_str());
    _exit(101);
  }

  Shell* shell = nullptr;
  try {
    shell = build_application(std::move(*built.context), options);
  } catch (const std::exception& error) {
    throw FatalError(std::string("running the application failed: ") + error.what());
  }

  Startup startup{
      shell, options.create_windows ? options.create_windows : create_configured_windows, {}};
  g_idle_add(on_ready, &startup);
  gtk_main();
  if (!startup.setup_error.empty()) throw FatalError("Failed to setup app: " + startup.setup_error);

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

int start_app(const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report("the application ended by an unknown failure");
  }
  // Worker threads may still run: leave without running destructors under them.
  std::fflush(stdout);
  _exit(101);
}

}  // namespace quorvel::shell
