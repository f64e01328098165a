#pragma once

#include <sys/types.h>

namespace test_support {

// Asks each shown top-level window of process `pid` on the display to close,
// as a window manager's close button does (WM_DELETE_WINDOW). Gives how many
// windows were asked.
int close_windows_of(pid_t pid);

// Raises X window `window` (or the first shown top-level window of process
// `pid`) and clicks the first mouse button at (x, y) inside it as a user
// does, with no other window of the display able to come in between. False
// when there is no such window or the display cannot fake input.
bool click_window(unsigned long window, int x, int y);
bool click_window_of(pid_t pid, int x, int y);

}  // namespace test_support
