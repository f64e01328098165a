#include "src/main/startup_steps.h"

#include "src/main/engine_port.h"
#include "src/main/shell_host.h"

namespace velmo_quillanthorpe {

ResolvedRoot setup_data_root(platform::App& app, const platform::System& system) {
  ResolvedRoot resolved = resolve_data_root(system);
  app.manage(RootState{resolved.root, resolved.origin});
  return resolved;
}

EngineOutcome setup_engine(platform::App& app, platform::System& system, const ResolvedRoot& root) {
  AppShellHost host(app);
  const EngineOutcome outcome = supervise_engine(host, system, root, ENGINE_PORT);
  if (outcome == EngineOutcome::EndProgram) app.exit(1);
  return outcome;
}

void revive_engine(platform::App& app, platform::System& system) {
  // The dialogs of the engine step run the event loop: a launch that arrives
  // meanwhile must not start the step a second time.
  static bool running = false;
  const RootState* state = app.try_state<RootState>();
  if (running || !state || probe_engine(system, ENGINE_PORT)) return;
  running = true;
  AppShellHost host(app);
  // Missing engine files or Git end the program at start-up; here the window
  // is open and stays, with the page saying that the engine is not running.
  (void)supervise_engine(host, system, {state->root, state->origin}, ENGINE_PORT);
  running = false;
}

}  // namespace velmo_quillanthorpe
