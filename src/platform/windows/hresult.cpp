#include "src/platform/windows/hresult.h"

#include <cstdio>

#include "src/platform/windows/wide_text.h"

namespace platform::windows {

std::string hresult_text(HRESULT code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  // A Win32 code wrapped as an HRESULT has its text under the plain code.
  const unsigned long system_code = HRESULT_FACILITY(code) == FACILITY_WIN32
                                        ? HRESULT_CODE(code)
                                        : static_cast<unsigned long>(code);
  return system_error_text(system_code) + " (" + hex + ")";
}

}  // namespace platform::windows
