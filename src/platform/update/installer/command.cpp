#include "src/platform/update/installer/command.h"

namespace platform {

InstallerCommand windows_installer_command(PackageKind kind, InstallMode mode,
                                           const std::string& installer_path,
                                           const std::optional<std::string>& system_root) {
  if (kind == PackageKind::MsiPackage) {
    std::string msiexec = system_root ? *system_root + "\\System32\\msiexec.exe" : "msiexec.exe";
    std::vector<std::string> arguments = {"/i", installer_path};
    switch (mode) {
      case InstallMode::Passive:
        arguments.insert(arguments.end(), {"/passive", "/promptrestart"});
        break;
      case InstallMode::Quiet:
        arguments.push_back("/quiet");
        break;
      case InstallMode::BasicUi:
        arguments.push_back("/qb+");
        break;
    }
    return {msiexec, arguments};
  }
  switch (mode) {
    case InstallMode::Passive:
      return {installer_path, {"/P", "/UPDATE"}};
    case InstallMode::Quiet:
      return {installer_path, {"/S"}};
    case InstallMode::BasicUi:
      break;
  }
  return {installer_path, {}};
}

void add_relaunch_arguments(InstallerCommand& command, PackageKind kind,
                            const std::vector<std::string>& program_arguments) {
  if (kind != PackageKind::Executable) return;
  command.arguments.insert(command.arguments.end(), {"/R", "/ARGS"});
  command.arguments.insert(command.arguments.end(), program_arguments.begin(),
                           program_arguments.end());
}

}  // namespace platform
