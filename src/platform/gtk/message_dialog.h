#pragma once

#include "src/platform/dialog.h"

namespace platform {

// Shows the dialog modally and waits for the answer (main thread).
DialogAnswer run_message_dialog(const MessageDialog& dialog);

}  // namespace platform
