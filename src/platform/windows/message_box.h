#pragma once

#include <windows.h>

#include "src/platform/dialog.h"

namespace platform::windows {

// The dialog as a system message box (MB_OK, or MB_OKCANCEL with the given
// labels on its two buttons, which grow to fit them), modal to the calling
// thread's windows and brought to the foreground. Only the OK button answers
// Ok; Cancel, Escape and closing the box answer Cancel.
DialogAnswer run_message_box(const MessageDialog& dialog, HWND owner = nullptr);

}  // namespace platform::windows
