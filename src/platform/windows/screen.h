#pragma once

#include <windows.h>

#include <optional>

#include "src/platform/window.h"

namespace platform::windows {

// A monitor as the page sees it: its device name, its area and work area in
// physical pixels, and its scale (its effective DPI over 96).
Monitor describe_monitor(HMONITOR monitor);

// The scale of a window's content: its DPI over 96.
double window_scale(HWND window);

}  // namespace platform::windows
