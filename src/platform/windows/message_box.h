#pragma once

#include <windows.h>

#include "src/platform/dialog.h"

namespace platform::windows {

// The dialog as a system message box (MB_OK, or MB_OKCANCEL with the given
// labels on its two buttons, which grow to fit them), brought to the
// foreground. With an owner it stays over that window and is modal to it;
// without one it is modal to all the calling thread's windows. Only the OK
// button answers Ok; Cancel, Escape and closing the box answer Cancel.
DialogAnswer run_message_box(const MessageDialog& dialog, HWND owner = nullptr);

// Raises the message boxes the calling thread has open, so that the user
// sees them.
void bring_message_boxes_forward();

}  // namespace platform::windows
