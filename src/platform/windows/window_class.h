#pragma once

#include <windows.h>

#include "src/platform/result.h"

namespace platform::windows {

// Registers a window class of the program's own module with `procedure`; a
// class registered before under the name is fine.
Result<void> register_window_class(const wchar_t* name, WNDPROC procedure,
                                   HCURSOR cursor = nullptr);

}  // namespace platform::windows
