#include "src/main/setup_app.h"

#include "config/engine_port.h"
#include "src/main/app_url.h"
#include "src/main/engine/step.h"
#include "src/main/engine/supervisor.h"
#include "src/main/main_window.h"
#include "src/main/startup_steps.h"
#include "src/main/tray.h"

namespace velmo_quillanthorpe {
namespace {

// Start-up holds the engine step from its first line to its last: a later
// launch handed over meanwhile only brings the window or the box forward.
// The step ends from the event loop, behind the launches that reached the
// loop while start-up waited for the engine, so those find it running too.
class StartUpHoldsTheEngineStep {
 public:
  explicit StartUpHoldsTheEngineStep(platform::App& app) : m_app(app) {
    (void)engine_step(app).try_begin();
  }
  ~StartUpHoldsTheEngineStep() {
    platform::App& app = m_app;
    app.run_on_main_thread([&app] { engine_step(app).end(); });
  }
  StartUpHoldsTheEngineStep(const StartUpHoldsTheEngineStep&) = delete;
  StartUpHoldsTheEngineStep& operator=(const StartUpHoldsTheEngineStep&) = delete;

 private:
  platform::App& m_app;
};

}  // namespace

platform::Result<void> setup_app(platform::App& app) {
  return setup_app(app, platform::make_system());
}

platform::Result<void> setup_app(platform::App& app, std::shared_ptr<platform::System> system) {
  StartUpHoldsTheEngineStep holding(app);
  const ResolvedRoot root = setup_data_root(app, *system);
  // The engine step has asked for exit code 1 when it cannot go on.
  if (setup_engine(app, *system, root) == EngineOutcome::EndProgram) return {};
  std::string url = engine_page_url();
  switch (system->loopback_listener_owner(ENGINE_PORT)) {
    case platform::ListenerOwner::ThisUser:
      // The token goes only to an engine of this user's.
      url = app_url(root.root);
      break;
    case platform::ListenerOwner::OtherUser: {
      // Its page would read what earlier sessions left in the engine's
      // origin: the window never opens on it.
      AppShellHost host(app);
      show_error_box(host, foreign_listener_text(ENGINE_PORT, ForeignListenerFound::AtStart));
      app.exit(1);
      return {};
    }
    case platform::ListenerOwner::Unknown:
      // Nothing listens (the engine did not start), or the system cannot tell.
      break;
  }
  if (auto window = build_main_window(app, url, system); !window) return window;
  return build_tray(app, root.root);
}

}  // namespace velmo_quillanthorpe
