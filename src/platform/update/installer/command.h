#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/update/installer/package_kind.h"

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

// Asks the installer to start the program again when it is done: for an
// executable installer "/R", then "/ARGS" and the program's own arguments
// (all but its path), which the installer hands to the program it starts.
// A Windows Installer package gets none: this program ships no package.
void add_relaunch_arguments(InstallerCommand& command, PackageKind kind,
                            const std::vector<std::string>& program_arguments);

}  // namespace platform
