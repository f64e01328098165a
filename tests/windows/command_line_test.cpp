/*
 * Checks the text that the Windows back end builds from a list of arguments for a new process, and
 * the wording it gives to ShellExecuteW result codes.
 */
#include "src/platform/windows/command_line.h"

#include <gtest/gtest.h>

namespace platform::windows {
namespace {

TEST(WindowsCommandLine, QuotesArgumentsTheWayCommandLineToArgvWSplitsThem) {
  EXPECT_EQ(
      windows_command_line({"/i", "C:\\Users\\Jo Smith\\AppData\\Local\\Temp\\a.msi", "/passive"}),
      "/i \"C:\\Users\\Jo Smith\\AppData\\Local\\Temp\\a.msi\" /passive");
  // The closing backslash is doubled, because CommandLineToArgvW would read a single one before
  // the closing quote as an escaped quote.
  EXPECT_EQ(windows_command_line({"C:\\dir with space\\"}), "\"C:\\dir with space\\\\\"");
  // An empty argument must become a pair of quotes, or it would vanish when the line is split.
  EXPECT_EQ(windows_command_line({"say \"hi\"", ""}), "\"say \\\"hi\\\"\" \"\"");
  EXPECT_EQ(windows_command_line({"C:\\plain\\path.exe"}), "C:\\plain\\path.exe");
}

TEST(WindowsCommandLine, ShellExecuteErrorTexts) {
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
  for (const auto& c : cases) EXPECT_EQ(shell_execute_error_text(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace platform::windows
