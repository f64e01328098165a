#pragma once

#include <sys/types.h>

namespace test_support {

// Asks each shown top-level window of process `pid` on the display to close,
// as a window manager's close button does (WM_DELETE_WINDOW). Gives how many
// windows were asked.
int close_windows_of(pid_t pid);

// How many top-level windows of process `pid` are shown on the display.
int count_windows_of(pid_t pid);

}  // namespace test_support
