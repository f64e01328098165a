#pragma once

#include "src/platform/bridge/pending_command.h"

namespace velmo_quillanthorpe {

// The page's four commands, picked by the exact bytes of the name. True when
// one matched; that command then answers the call, at once or from its task.
// False leaves the call to the bridge, which rejects it as not found.
bool invoke_handler(platform::PendingCommand command);

// Resolves with the local token, read anew, or null.
void engine_token(platform::PendingCommand command);

// Reads `agents` and shows them in the tray; resolves with null.
void set_tray_activity(platform::PendingCommand command);

// Start the update check or install on the async run time and return at once.
void spawn_check_update(platform::PendingCommand command);
void spawn_install_update(platform::PendingCommand command);

}  // namespace velmo_quillanthorpe
