#pragma once

#include "src/main/data_root.h"
#include "src/main/engine_supervisor.h"
#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The first step of setup_app: resolves the data root and manages it as
// RootState before anything else exists.
ResolvedRoot setup_data_root(platform::App& app, const platform::System& system);

// The engine step of setup_app, on the main thread before the window exists.
// EndProgram: exit code 1 has been asked for and setup must stop here.
EngineOutcome setup_engine(platform::App& app, platform::System& system, const ResolvedRoot& root);

// The engine step again, for the running shell (a second launch, or the page
// asking for its token): when nothing answers on the engine's port, the same
// steps and boxes as at start-up, on the main thread. Missing engine files or
// Git show their boxes but end nothing.
void revive_engine(platform::App& app, platform::System& system);

}  // namespace velmo_quillanthorpe
