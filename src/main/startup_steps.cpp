#include "src/main/startup_steps.h"

#include "src/main/engine_port.h"
#include "src/main/shell_host.h"

namespace velmo_quillanthorpe {

ResolvedRoot setup_data_root(platform::App& app, const platform::System& system) {
  ResolvedRoot resolved = resolve_data_root(system);
  app.manage(RootState{resolved.root});
  return resolved;
}

EngineOutcome setup_engine(platform::App& app, platform::System& system, const ResolvedRoot& root) {
  AppShellHost host(app);
  const EngineOutcome outcome = supervise_engine(host, system, root, ENGINE_PORT);
  if (outcome == EngineOutcome::EndProgram) app.exit(1);
  return outcome;
}

}  // namespace velmo_quillanthorpe
