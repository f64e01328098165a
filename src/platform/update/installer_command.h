#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/update/package_kind.h"

namespace platform {

// How the Windows installer shows itself.
enum class InstallMode { Passive, BasicUi, Quiet };

// What the shell's "open" verb is asked to start.
struct InstallerCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// The command for a Windows installer of `kind` (Executable or MsiPackage)
// written at `installer_path`. `system_root` is %SYSTEMROOT% when it is set
// and readable: msiexec is taken from its System32 folder, else from the
// search path.
InstallerCommand windows_installer_command(PackageKind kind, InstallMode mode,
                                           const std::string& installer_path,
                                           const std::optional<std::string>& system_root);

// Joins arguments into one Windows command line, quoting each the way
// CommandLineToArgvW splits them back.
std::string windows_command_line(const std::vector<std::string>& arguments);

// The text for a ShellExecuteW result of 32 or less.
std::string shell_execute_error_text(std::intptr_t code);

}  // namespace platform
