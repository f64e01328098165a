/*
 * Registers a window class for the running program's module and reports a failure as an Error with
 * the system's text.
 */
#include "src/platform/windows/window_class.h"

#include "src/platform/windows/wide_text.h"

namespace platform::windows {

Result<void> register_window_class(const wchar_t* name, WNDPROC procedure, HCURSOR cursor) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = cursor;
  window_class.lpszClassName = name;
  // An existing class counts as success, so repeated calls are fine, but it keeps the procedure
  // and cursor it was first registered with.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return fail(Error::Code::Internal,
                "the window class " + narrow(name) + ": " + system_error_text(GetLastError()));
  return {};
}

}  // namespace platform::windows
