#pragma once

#include <memory>

#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The shell's own start-up, once, on the main thread when the event loop is
// ready: the data root, the engine, window `main`, then the tray. An error
// (window or tray) ends start-up; the application shell then stops.
platform::Result<void> setup_app(platform::App& app);
platform::Result<void> setup_app(platform::App& app, std::shared_ptr<platform::System> system);

}  // namespace velmo_quillanthorpe
