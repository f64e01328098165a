#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "src/platform/result.h"
#include "src/platform/update/installer_command.h"

namespace platform {

struct InstallHooks {
  // The application's clean-up before the process ends.
  std::function<void()> before_exit;
  // Runs when the new program or installer could not be started after
  // before_exit: the process goes on, and takes back what it gave up.
  std::function<void()> after_failed_start;
  // Ends the process; the default flushes the standard streams and exits.
  std::function<void(int)> exit_process;
};

// Installs a downloaded update whose signature has already been checked, then
// runs the hooks and ends the process with exit code 0. Returns only on
// failure (or when `exit_process` returns).
//
// Windows: the installer (or the one found in a ZIP) is written to a temporary
// folder and started through the shell's "open" verb. Linux: see
// linux/installer_start.cpp. `program` is the installed program file that a
// Linux update replaces; Windows ignores it.
Result<void> start_installer(std::span<const std::uint8_t> package, InstallMode mode,
                             const std::filesystem::path& program, const InstallHooks& hooks);

// The file that a Linux update replaces: $APPIMAGE when the program runs as an
// AppImage, else the running executable. Windows: the running executable.
Result<std::filesystem::path> installed_program_path();

// The default for InstallHooks::exit_process.
void exit_now(int code);

}  // namespace platform
