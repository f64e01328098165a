#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "src/platform/result.h"
#include "src/platform/update/installer/command.h"

namespace platform {

struct InstallHooks {
  // The application's clean-up before the process ends.
  std::function<void()> before_exit;
  // Runs when the new program or installer could not be started after
  // before_exit: the process goes on, and takes back what it gave up.
  std::function<void()> after_failed_start;
  // Ends the process; the default flushes the standard streams and exits.
  std::function<void(int)> exit_process;

  // Linux, a program installed as a folder: the files every update of it
  // must hold (paths inside the folder), and the one to start once it is in
  // place (the launcher, which settles the single instance). Windows ignores
  // them.
  std::vector<std::filesystem::path> folder_must_hold;
  std::filesystem::path folder_launcher;
  // Told after each step of a folder install: "staged" (the new program
  // lies unpacked beside the old one) and "swapped" (the new program is in
  // place, the old one beside it), for a caller that follows along.
  std::function<void(std::string_view step)> step_done;
};

// Installs a downloaded update whose signature has already been checked, then
// runs the hooks and ends the process with exit code 0. Returns only on
// failure (or when `exit_process` returns).
//
// Windows: the installer (or the one found in a ZIP) is written to a temporary
// folder and started through the shell's "open" verb. Linux: see
// linux/installer_start.cpp. `program` is what a Linux update replaces as a
// whole (an AppImage file, or the folder of a program installed as a
// folder); Windows ignores it.
Result<void> start_installer(std::span<const std::uint8_t> package, InstallMode mode,
                             const std::filesystem::path& program, const InstallHooks& hooks);

// What a Linux update replaces: $APPIMAGE when the program runs as an
// AppImage, else the folder of the running executable (launcher, window
// program, engine and web files). Windows: the running executable.
Result<std::filesystem::path> installed_program_path();

// The default for InstallHooks::exit_process.
void exit_now(int code);

}  // namespace platform
