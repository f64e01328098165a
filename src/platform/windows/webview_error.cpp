/*
 * Maps a failed WebView2 call to an Error: file or path not found becomes NotFound with advice to
 * install the runtime, and other codes become Internal with the system's text.
 */
#include "src/platform/windows/webview_error.h"

#include <cstdio>

#include "src/platform/windows/hresult.h"

namespace platform::windows {

Error webview_error(const std::string& what, HRESULT code) {
  if (code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
      code == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    // "0x" and eight digits plus the terminator take 11 characters.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return fail(Error::Code::NotFound,
                what + " is not installed (" + hex +
                    "). Install Microsoft Edge WebView2 from Microsoft's site, then open the "
                    "program again.");
  }
  return fail(Error::Code::Internal, what + " failed: " + hresult_text(code));
}

}  // namespace platform::windows
