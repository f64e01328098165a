/*
 * Runs the shell-opening code for real, with the test helper program standing in for an installer
 * and for the handler of an address scheme. The started process writes the arguments it was given
 * to a words file, and the test polls that file because the open call does not wait for the
 * process to finish. The other cases check that the msiexec path exists and that failed starts
 * carry the shell's code.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "src/platform/update/installer/command.h"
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
  // The helper's own switches must come first: they pick its mode and output file, and the
  // installer arguments after them are what it writes down.
  command.arguments.insert(command.arguments.begin(), {"--helper", "words", path_text(words)});
  ASSERT_TRUE(open_with_shell(command));

  // Waits at most 200 times 25 ms, 5 seconds, and stops as soon as the file has text.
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

TEST(WindowsShellOpen, AnAddressOpensInTheHandlerOfItsScheme) {
  // A scheme of this test's own, whose handler writes down what it was given
  // (in the machine's classes: wine reads no per-user ones; the prefix is the
  // test run's own).
  TempFolder temp;
  const auto words = temp.path() / "words.txt";
  const std::wstring scheme = widen(testing_windows::unique_name("vq-test"));
  // Both paths are quoted because they may hold blanks; the shell puts the opened address in place
  // of %1.
  const std::wstring handler = L"\"" + testing_windows::helper({}).program.wstring() +
                               L"\" --helper words \"" + words.wstring() + L"\" \"%1\"";
  // The shell takes a class for an address scheme when it has a value named URL Protocol.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, scheme.c_str(), L"URL Protocol", REG_SZ, L"", 2),
            ERROR_SUCCESS);
  // A null value name sets the key's default value. The size is in bytes and counts the
  // terminator: 50 characters give 51 * 2 = 102.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, (scheme + L"\\shell\\open\\command").c_str(),
                            nullptr, REG_SZ, handler.c_str(),
                            static_cast<DWORD>((handler.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);

  const std::string address = narrow(scheme) + ":download/win";
  const auto opened = open_address(address);
  ASSERT_TRUE(opened) << opened.error().message;
  for (int i = 0; i < 200 && read_whole(words).empty(); ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(read_whole(words), address + "\n");
  // The scheme key has subkeys, so the whole tree is deleted.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, scheme.c_str());

  const auto unknown = open_address("vq-no-such-scheme:x");
  ASSERT_FALSE(unknown);
  EXPECT_THAT(unknown.error().message, testing::StartsWith("ShellExecuteW failed with code "));
}

}  // namespace
}  // namespace platform::windows
