#pragma once

#include "src/platform/app.h"

namespace platform {

// The back-end-independent path of one page call: the access check, then the
// plugin that owns a "plugin:<plugin>|<operation>" key or else the program's
// dispatcher. The call is answered exactly once on every path but a handler
// that keeps it (an install that ends the process).
void route_command(const AppSpec& spec, PendingCommand command);

}  // namespace platform
