/*
 * Covers the Windows side of starting an installer, without starting one.
 * windows_installer_command chooses the program and its argument list, add_relaunch_arguments
 * appends what makes the program start again, windows_command_line joins a list into one quoted
 * string, and shell_execute_error_text words a failed start. Arguments stay unquoted until they
 * are joined.
 */
#include "src/platform/update/installer_command.h"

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

  // nullopt for the Windows folder gives a program name without a path, where the case above has
  // the full System32 path.
  auto msi_on_path = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive,
                                               "x.msi", std::nullopt);
  EXPECT_EQ(msi_on_path.program, "msiexec.exe");
}

TEST(WindowsInstallerCommand, OtherModes) {
  EXPECT_EQ(
      windows_installer_command(PackageKind::Executable, InstallMode::Quiet, "i.exe", {}).arguments,
      (Args{"/S"}));
  // An Executable has no switch for BasicUi, while an MsiPackage gets /qb+ for it below.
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
  // The arguments for the restarted program come last, after /ARGS, each as its own element.
  add_relaunch_arguments(exe, PackageKind::Executable, {"--open", "two words"});
  EXPECT_EQ(exe.arguments, (Args{"/P", "/UPDATE", "/R", "/ARGS", "--open", "two words"}));

  auto bare = windows_installer_command(PackageKind::Executable, InstallMode::Passive, "i.exe", {});
  add_relaunch_arguments(bare, PackageKind::Executable, {});
  EXPECT_EQ(bare.arguments, (Args{"/P", "/UPDATE", "/R", "/ARGS"}));

  auto msi = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive, "p.msi", {});
  // The list stays as it was built: an MsiPackage takes no relaunch arguments.
  add_relaunch_arguments(msi, PackageKind::MsiPackage, {"--open"});
  EXPECT_EQ(msi.arguments, (Args{"/i", "p.msi", "/passive", "/promptrestart"}));
}

TEST(WindowsInstallerCommand, QuotesArgumentsForTheCommandLine) {
  // Only the element with a space gets quotes; the backslashes inside it stay single.
  EXPECT_EQ(
      windows_command_line({"/i", "C:\\Users\\Jo Smith\\AppData\\Local\\Temp\\a.msi", "/passive"}),
      "/i \"C:\\Users\\Jo Smith\\AppData\\Local\\Temp\\a.msi\" /passive");
  // A backslash right before the closing quote is doubled, or it would escape that quote and the
  // argument would run on.
  EXPECT_EQ(windows_command_line({"C:\\dir with space\\"}), "\"C:\\dir with space\\\\\"");
  // Inner quotes are escaped with a backslash, and an empty argument becomes a pair of quotes, as
  // it would otherwise vanish from the line.
  EXPECT_EQ(windows_command_line({"say \"hi\"", ""}), "\"say \\\"hi\\\"\" \"\"");
  EXPECT_EQ(windows_command_line({"C:\\plain\\path.exe"}), "C:\\plain\\path.exe");
}

TEST(WindowsInstallerCommand, ShellExecuteErrorTexts) {
  struct Case {
    std::intptr_t code;
    const char* text;
  } cases[] = {
      {0, "the system is out of memory or resources"},
      {8, "the system is out of memory or resources"},
      {26, "a sharing violation occurred"},
      {31, "no application is associated with the installer"},
      {29, "the DDE transaction failed"},
      {32, "the specified DLL was not found"},
      {2, "ShellExecuteW failed with code 2"},
      {5, "ShellExecuteW failed with code 5"},
  };
  // ShellExecuteW reports failure with values up to 32. Codes 0 and 8 share one text, while 2 and
  // 5 have none of their own and are shown by number.
  for (const auto& c : cases) EXPECT_EQ(shell_execute_error_text(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace platform
