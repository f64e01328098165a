#include "src/main/run_app.h"

#include <pthread.h>

#include <cstdlib>

#include "config/asset_table.h"
#include "config/product.h"
#include "config/shell/context.h"
#include "src/main/commands.h"
#include "src/main/data_root.h"
#include "src/main/engine/step.h"
#include "src/main/main_window.h"
#include "src/main/setup_app.h"
#include "src/main/startup_steps.h"
#include "src/platform/bridge/plugins.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/fatal.h"

namespace velmo_quillanthorpe {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct ContextThread {
  const std::function<void()>* body;
  bool threw = false;
};

void* context_thread_main(void* data) {
  auto* thread = static_cast<ContextThread*>(data);
  try {
    (*thread->body)();
  } catch (...) {
    thread->threw = true;
  }
  return nullptr;
}

}  // namespace

platform::Builder assemble_app() {
  platform::Builder builder;
  builder.plugin(platform::single_instance_plugin(on_second_instance))
      .plugin(platform::url_opener_plugin())
      .plugin(platform::message_dialog_plugin())
      .plugin(platform::updater_plugin())
      .plugin(platform::process_plugin())
      .invoke_handler(invoke_handler_shim)
      .setup(setup_app_shim);
  return builder;
}

void run_on_context_thread(const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  ContextThread thread{&body};
  pthread_t handle;
  int created = pthread_create(&handle, &attributes, context_thread_main, &thread);
  pthread_attr_destroy(&attributes);
  if (created != 0) platform::fatal_stop("unable to create thread with 8MiB stack");
  pthread_join(handle, nullptr);
  if (thread.threw) platform::fatal_stop("the generated context panicked during creation");
}

void run_app(platform::Backend& backend) {
  platform::Builder builder = assemble_app();

  ShellContext context;
  const AssetTable assets = embedded_asset_table();
  run_on_context_thread([&] { context_thread_body(context, assets); });
  // The capability table is part of the context, so the bridge's check joins
  // the builder once the context exists.
  builder.access_check(make_access_check(context.access, std::string(platform::SHELL_ORIGIN)));

  auto app = std::move(builder).build(backend, make_app_context(context));
  if (!app) {
    platform::fatal_stop(std::string(kProductName) +
                         " could not start its window: " + app.error().message);
  }
  (*app)->run();
  std::abort();  // run() never returns; the compiler cannot see that through the override
}

platform::Result<void> setup_app_shim(platform::App& app) {
  return setup_app(app);
}

bool invoke_handler_shim(platform::PendingCommand command) {
  return invoke_handler(std::move(command));
}

void on_second_instance(platform::App& app, std::vector<std::string>, std::string) {
  answer_second_launch(app, platform::make_system());
}

void answer_second_launch(platform::App& app, std::shared_ptr<platform::System> system) {
  show_main_window(app);
  app.bring_dialogs_forward();
  // A launch that arrives before start-up has begun, or while it or another
  // engine step runs, has its answer in that step; else a stopped engine is
  // started again off the main thread, the window live meanwhile.
  if (app.try_state<RootState>() && !engine_step(app).running())
    revive_engine(app, std::move(system), [] {});
}

}  // namespace velmo_quillanthorpe
