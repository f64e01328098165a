#pragma once

#include <string>

#include "src/platform/windows/webview2.h"
#include "src/platform/windows/webview2_runtime.h"

namespace platform::windows {

// The runtime version the interface declarations follow, asked of the
// runtime as the lowest it must be compatible with.
inline constexpr wchar_t kTargetRuntimeVersion[] = L"99.0.1108.44";

// What the SDK's loader does, done here so that nothing of the SDK ships:
// finds the runtime (find_runtime, real sources), loads its client DLL and
// calls its environment-creation export with options holding the browser
// arguments. `handler` is called later, on this thread's message loop. The
// DLL is let go after the call, as the SDK's loader does: a runtime keeps
// itself loaded. No runtime: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
HRESULT create_webview2_environment(
    const RuntimeRequest& request,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The version of the runtime create_webview2_environment would start: the
// client DLL's file version, and for a preview channel its name after a
// blank ("121.0.2277.4 beta").
HRESULT available_webview2_version(const RuntimeRequest& request, std::wstring& version);

}  // namespace platform::windows
