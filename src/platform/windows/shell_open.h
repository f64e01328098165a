#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/platform/result.h"
#include "src/platform/update/installer/command.h"

namespace platform::windows {

// %SYSTEMROOT% when it is set and valid Unicode (the installer command takes
// msiexec from its System32 folder).
std::optional<std::string> system_root();

// Starts the command through the shell's "open" verb, shown normally, with no
// owner window and no working folder (ShellExecuteW). A result of 32 or less
// fails with its text.
Result<void> open_with_shell(const InstallerCommand& command);

// Opens the address with its default handler (for a web page, normally the
// default browser), shown normally. A result of 32 or less fails with the
// system's code.
Result<void> open_address(std::string_view address);

}  // namespace platform::windows
