#pragma once

#include <functional>
#include <memory>

#include "src/main/data_root.h"
#include "src/main/engine/supervisor.h"
#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The first step of setup_app: resolves the data root and manages it as
// RootState before anything else exists.
ResolvedRoot setup_data_root(platform::App& app, const platform::System& system);

// The engine step of setup_app, on the main thread before the window exists.
// EndProgram: exit code 1 has been asked for and setup must stop here.
EngineOutcome setup_engine(platform::App& app, platform::System& system, const ResolvedRoot& root);

// The engine step again, for the running shell (a later launch, or the page
// asking for its token), on a worker of the async run time so that the window
// stays live: when nothing answers on the engine's port, the same steps and
// boxes as at start-up, the boxes over window `main`. Missing engine files or
// Git show their boxes but end nothing. While a step runs (start-up's or
// another revive) none is started: `then` waits for the running one. `then`
// runs on the thread that ends the step.
void revive_engine(platform::App& app, std::shared_ptr<platform::System> system,
                   std::function<void()> then);

}  // namespace velmo_quillanthorpe
