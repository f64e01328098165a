// shellapi.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "src/platform/windows/shell_open.h"

#include "src/platform/windows/command_line.h"
#include "src/platform/windows/wide_text.h"

namespace platform::windows {

std::optional<std::string> system_root() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"SYSTEMROOT", buffer, MAX_PATH);
  // On success n is the length without the null ("C:\Windows" gives 10). When the buffer is too
  // small it is the size needed, at least MAX_PATH, and the buffer must not be read.
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  return narrow_exact(std::wstring_view(buffer, n));
}

Result<void> open_with_shell(const InstallerCommand& command) {
  const std::wstring program = widen(command.program);
  // ShellExecuteW takes all parameters as one string, so the arguments are joined into a command
  // line first.
  const std::wstring parameters = widen(windows_command_line(command.arguments));
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW));
  if (result <= 32) return fail(Error::Code::Refused, shell_execute_error_text(result));
  return {};
}

Result<void> open_address(std::string_view address) {
  // The returned HINSTANCE is only a number to compare with 32. The widened temporary lives until
  // the call has returned.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32)
    return fail(Error::Code::Refused, "ShellExecuteW failed with code " + std::to_string(result));
  return {};
}

}  // namespace platform::windows
