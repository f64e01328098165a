#include "src/main/startup_steps.h"

#include <cstdio>
#include <exception>

#include "config/engine_port.h"
#include "src/main/engine/step.h"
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

void revive_engine(platform::App& app, std::shared_ptr<platform::System> system,
                   std::function<void()> then) {
  app.spawn([&app, system = std::move(system), then = std::move(then)]() mutable {
    EngineStep& step = engine_step(app);
    if (!step.try_begin()) {
      step.after(std::move(then));
      return;
    }
    const RootState* state = app.try_state<RootState>();
    try {
      if (state && !probe_engine(*system, ENGINE_PORT)) {
        AppShellHost host(app, "main");
        // Missing engine files or Git end the program at start-up; here the
        // window is open and stays, with the page saying that the engine is
        // not running.
        (void)supervise_engine(host, *system, {state->root, state->origin}, ENGINE_PORT);
      }
    } catch (const std::exception& error) {
      // The step must end, or it would hold every later one; what waits for
      // it still gets its answer.
      std::fprintf(stderr, "the engine could not be started again: %s\n", error.what());
    }
    step.end();
    then();
  });
}

}  // namespace velmo_quillanthorpe
