/*
 * Builds the Windows App in a fixed order: DPI awareness, the App itself, the single-instance
 * check, then the tray service. The check runs only when a plugin wants to hear of later launches.
 * It either ends this process, because a running instance took the launch over, or gives the App
 * an object to keep that passes later launches on.
 */
#include "src/platform/windows/backend.h"

#include <cstdlib>

#include "src/platform/windows/app.h"
#include "src/platform/windows/single_instance.h"
#include "src/platform/windows/tray.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

// Drops the program's own name: {"app.exe", "a.txt"} leaves {"a.txt"}. The guard matters because
// stepping past the start of an empty list is undefined. An unreadable working folder becomes an
// empty text.
HandOver this_launch(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  if (!args.empty()) rest.assign(args.begin() + 1, args.end());
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return {std::move(rest), error ? std::string() : windows::narrow(folder.wstring())};
}

class WindowsBackend final : public Backend {
 public:
  explicit WindowsBackend(WindowsBackendOptions options) : m_options(std::move(options)) {}

  Result<std::unique_ptr<App>> build(AppSpec spec, AppContext context) override {
    // Sizes are the screen's own pixels, scaled per monitor by the program.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    SecondInstanceCallback on_second_instance;
    // When several plugins set the callback, the last one wins.
    for (const auto& plugin : spec.plugins) {
      if (plugin.on_second_instance) on_second_instance = plugin.on_second_instance;
    }
    // Copied now, since the context is moved into the App on the next line.
    const std::string identifier = context.identifier;
    auto app = std::make_unique<WindowsApp>(std::move(spec), std::move(context), m_options.args);
    if (on_second_instance) {
      // Later launches are answered on the main thread, once its loop runs.
      WindowsApp* target = app.get();
      auto acquired = SingleInstance::acquire(
          identifier, this_launch(m_options.args), [target, on_second_instance](HandOver launch) {
            target->run_on_main_thread([target, on_second_instance, launch = std::move(launch)] {
              on_second_instance(*target, launch.args, launch.cwd);
            });
          });
      if (!acquired) return acquired.error();
      if (std::holds_alternative<SingleInstance::HandedOver>(*acquired)) {
        // std::exit does not destroy locals, so the App is destroyed by hand first.
        app.reset();
        std::exit(0);
      }
      app->set_single_instance(std::move(std::get<SingleInstance::Primary>(*acquired).instance));
    }
    app->set_trays(windows::make_tray_service());
    return std::unique_ptr<App>(std::move(app));
  }

 private:
  WindowsBackendOptions m_options;
};

}  // namespace

std::unique_ptr<Backend> make_windows_backend(WindowsBackendOptions options) {
  return std::make_unique<WindowsBackend>(std::move(options));
}

}  // namespace platform
