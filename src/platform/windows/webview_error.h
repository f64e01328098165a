#pragma once

#include <windows.h>

#include <string>

#include "src/platform/result.h"

namespace platform::windows {

// A failed WebView2 call as an Error naming what failed, the system's text and
// the code ("... (0x80070002)"); a missing runtime says so.
Error webview_error(const std::string& what, HRESULT code);

}  // namespace platform::windows
