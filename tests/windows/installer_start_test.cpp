#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "src/platform/update/installer_command.h"
#include "src/platform/windows/shell_open.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

namespace platform::windows {
namespace {

using namespace std::chrono_literals;
using testing_windows::path_text;
using testing_windows::read_whole;
using testing_windows::TempFolder;

TEST(WindowsInstallerStart, TheShellStartsTheInstallerWithItsArguments) {
  TempFolder temp;
  const auto words = temp.path() / "words.txt";
  // An installer in a folder with blanks, started as the passive update is.
  const auto installer = temp.path() / "Velmo Quillanthorpe update" / "installer.exe";
  std::filesystem::create_directories(installer.parent_path());
  std::filesystem::copy_file(testing_windows::helper({}).program, installer);
  auto command = windows_installer_command(PackageKind::Executable, InstallMode::Passive,
                                           path_text(installer), system_root());
  command.arguments.insert(command.arguments.begin(), {"--helper", "words", path_text(words)});
  ASSERT_TRUE(open_with_shell(command));

  for (int i = 0; i < 200 && read_whole(words).empty(); ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(read_whole(words), "/P\n/UPDATE\n");
}

TEST(WindowsInstallerStart, APackageIsOpenedByTheSystemsMsiexec) {
  const auto root = system_root();
  ASSERT_TRUE(root);
  const auto command = windows_installer_command(PackageKind::MsiPackage, InstallMode::Passive,
                                                 "C:\\temp\\installer.msi", root);
  EXPECT_TRUE(std::filesystem::is_regular_file(testing_windows::utf8_path(command.program)))
      << command.program;
}

TEST(WindowsInstallerStart, AnInstallerThatCannotStartFailsWithTheShellsCode) {
  TempFolder temp;
  const auto opened = open_with_shell({path_text(temp.path() / "missing.exe"), {"/P", "/UPDATE"}});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, Error::Code::Refused);
  EXPECT_EQ(opened.error().message, "ShellExecuteW failed with code 2");  // file not found
}

}  // namespace
}  // namespace platform::windows
