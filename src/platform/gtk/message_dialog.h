#pragma once

#include "src/platform/dialog.h"
#include "src/platform/gtk/compat.h"

namespace platform {

// Shows the dialog modally and waits for the answer (main thread). With a
// parent it stays over that window and goes with it.
DialogAnswer run_message_dialog(const MessageDialog& dialog, GtkWindow* parent);

// Raises every message dialog that is open (main thread).
void present_message_dialogs();

}  // namespace platform
