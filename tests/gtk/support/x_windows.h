#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <optional>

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

// Where a window lies on the screen, in pixels.
struct WindowFrame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The first shown top-level window of process `pid`; none while it has none.
std::optional<WindowFrame> window_frame_of(pid_t pid);

// Resizes each shown top-level window of process `pid`, as a user dragging
// its corner would. Gives how many windows were resized.
int resize_windows_of(pid_t pid, int width, int height);

// Gives the input focus to the largest shown top-level window of process
// `pid`, then presses and releases each key as a user would on the keyboard:
// a key is a keysym name, "Shift+" before it holds Shift ("Shift+t", "Down").
// False when there is no such window or a key has no code on this display.
bool press_keys_in(pid_t pid, std::initializer_list<const char*> keys);

// How many top-level windows of process `pid` are shown on the display.
int count_windows_of(pid_t pid);

}  // namespace test_support
