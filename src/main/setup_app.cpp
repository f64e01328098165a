#include "src/main/setup_app.h"

#include "src/main/app_url.h"
#include "src/main/engine_port.h"
#include "src/main/engine_supervisor.h"
#include "src/main/main_window.h"
#include "src/main/startup_steps.h"
#include "src/main/tray.h"

namespace velmo_quillanthorpe {

platform::Result<void> setup_app(platform::App& app) {
  auto system = platform::make_system();
  return setup_app(app, *system);
}

platform::Result<void> setup_app(platform::App& app, platform::System& system) {
  const ResolvedRoot root = setup_data_root(app, system);
  // The engine step has asked for exit code 1 when it cannot go on.
  if (setup_engine(app, system, root) == EngineOutcome::EndProgram) return {};
  // The token goes only to an engine of this user's.
  AppShellHost host(app);
  const bool with_token = may_hand_over_token(host, system, ENGINE_PORT);
  const std::string url = with_token ? app_url(root.root) : engine_page_url();
  if (auto window = build_main_window(app, url); !window) return window;
  return build_tray(app, root.root);
}

}  // namespace velmo_quillanthorpe
