/*
 * Pins what windows_installer_command builds from a package kind, an install mode, an installer
 * path and an optional Windows folder: an Executable is run directly, while an MsiPackage becomes
 * an argument of msiexec. add_relaunch_arguments then extends such a command in place, so it has
 * to come after the command is built.
 */
#include "src/platform/update/installer/command.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Args = std::vector<std::string>;

TEST(WindowsInstallerCommand, PassiveModeArguments) {
  auto exe = windows_installer_command(PackageKind::Executable, InstallMode::Passive,
                                       "C:\\Temp\\u\\installer.exe", std::string("C:\\Windows"));
  EXPECT_EQ(exe.program, "C:\\Temp\\u\\installer.exe");
  EXPECT_EQ(exe.arguments, (Args{"/P", "/UPDATE"}));

  auto msi = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive,
                                       "C:\\Temp\\u\\installer.msi", std::string("C:\\Windows"));
  EXPECT_EQ(msi.program, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msi.arguments,
            (Args{"/i", "C:\\Temp\\u\\installer.msi", "/passive", "/promptrestart"}));

  // With no Windows folder given, the bare name leaves it to the system to find msiexec.exe.
  auto msi_on_path = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive,
                                               "x.msi", std::nullopt);
  EXPECT_EQ(msi_on_path.program, "msiexec.exe");
}

TEST(WindowsInstallerCommand, OtherModes) {
  EXPECT_EQ(
      windows_installer_command(PackageKind::Executable, InstallMode::Quiet, "i.exe", {}).arguments,
      (Args{"/S"}));
  // BasicUi gives an Executable no switch at all: the list is empty, not a list holding one empty
  // string.
  EXPECT_EQ(windows_installer_command(PackageKind::Executable, InstallMode::BasicUi, "i.exe", {})
                .arguments,
            Args{});
  EXPECT_EQ(
      windows_installer_command(PackageKind::MsiPackage, InstallMode::Quiet, "p.msi", {}).arguments,
      (Args{"/i", "p.msi", "/quiet"}));
  EXPECT_EQ(windows_installer_command(PackageKind::MsiPackage, InstallMode::BasicUi, "p.msi", {})
                .arguments,
            (Args{"/i", "p.msi", "/qb+"}));
}

TEST(WindowsInstallerCommand, AnExecutableInstallerIsAskedToStartTheProgramAgain) {
  auto exe = windows_installer_command(PackageKind::Executable, InstallMode::Passive, "i.exe", {});
  // What follows /ARGS goes to the program itself; "two words" stays a single element, as nothing
  // is quoted at this stage.
  add_relaunch_arguments(exe, PackageKind::Executable, {"--open", "two words"});
  EXPECT_EQ(exe.arguments, (Args{"/P", "/UPDATE", "/R", "/ARGS", "--open", "two words"}));

  auto bare = windows_installer_command(PackageKind::Executable, InstallMode::Passive, "i.exe", {});
  // /R and /ARGS are added even when there is nothing to pass on.
  add_relaunch_arguments(bare, PackageKind::Executable, {});
  EXPECT_EQ(bare.arguments, (Args{"/P", "/UPDATE", "/R", "/ARGS"}));

  auto msi = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive, "p.msi", {});
  // For an MsiPackage the call changes nothing, so "--open" does not reach msiexec.
  add_relaunch_arguments(msi, PackageKind::MsiPackage, {"--open"});
  EXPECT_EQ(msi.arguments, (Args{"/i", "p.msi", "/passive", "/promptrestart"}));
}

}  // namespace
}  // namespace platform
