#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text at the edge of the Windows API: the program keeps UTF-8, the system
// takes and gives UTF-16.
namespace platform::windows {

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);
// None when the text holds a lone surrogate, so it has no UTF-8 form.
std::optional<std::string> narrow_exact(std::wstring_view text);

// The system's message for an error code (GetLastError, WSAGetLastError),
// without the trailing line break. Codes of a system library whose messages
// live in the library itself (winhttp.dll) name it as `module`.
std::string system_error_text(unsigned long code, const wchar_t* module = nullptr);

}  // namespace platform::windows
