#pragma once

#include <windows.h>

#include <string>

namespace platform::windows {

// The system's text for an HRESULT and the code: "Access is denied. (0x80070005)".
std::string hresult_text(HRESULT code);

}  // namespace platform::windows
