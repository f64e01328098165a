#pragma once

#include <functional>
#include <memory>

#include "src/platform/pending_command.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The page's four commands, picked by the exact bytes of the name. True when
// one matched; that command then answers the call, at once or from its task.
// False leaves the call to the bridge, which rejects it as not found.
bool invoke_handler(platform::PendingCommand command);

// Resolves with the local token, read anew, or null. An engine that does not
// answer is started first, as at start-up, on a worker (revive_engine): the
// call returns at once and is answered when the step is over. Only a listener
// of this user on the engine's port gets the token: another user's is refused
// with the box's text (and the box), and null answers when no listener can be told.
void engine_token(platform::PendingCommand command);
void engine_token(platform::PendingCommand command, std::shared_ptr<platform::System> system);

// Reads `agents` and shows them in the tray; resolves with null.
void set_tray_activity(platform::PendingCommand command);

// Runs `body` with the call on a worker of the async run time. An exception
// that leaves `body` rejects the call, when it has not been answered yet.
void spawn_command(platform::PendingCommand command,
                   std::function<void(platform::PendingCommand)> body);

// Start the update check or install on the async run time and return at once.
void spawn_check_update(platform::PendingCommand command);
void spawn_install_update(platform::PendingCommand command);

}  // namespace velmo_quillanthorpe
