#pragma once

#include <ostream>

#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// Start-up when no display can be opened: the data root and the engine step
// as the windowed program runs them, with the dialogs' texts on `err`, then
// one line on `out` with the signed-in address of the interface to open in a
// browser; no address when another user's program holds the engine's port.
// Returns the program's exit code.
int run_without_display(platform::System& system, std::ostream& out, std::ostream& err);

}  // namespace velmo_quillanthorpe
