#pragma once

#include <sys/types.h>

#include <initializer_list>

namespace test_support {

// Asks each shown top-level window of process `pid` on the display to close,
// as a window manager's close button does (WM_DELETE_WINDOW). Gives how many
// windows were asked.
int close_windows_of(pid_t pid);

// Gives the input focus to the largest shown top-level window of process
// `pid`, then presses and releases each key as a user would on the keyboard:
// a key is a keysym name, "Shift+" before it holds Shift ("Shift+t", "Down").
// False when there is no such window or a key has no code on this display.
bool press_keys_in(pid_t pid, std::initializer_list<const char*> keys);

}  // namespace test_support
