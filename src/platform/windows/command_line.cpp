/*
 * Builds command lines that split back into the same arguments, and words the failures of
 * ShellExecuteW.
 */
#include "src/platform/windows/command_line.h"

namespace platform::windows {

std::string windows_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& arg : arguments) {
    if (!line.empty()) line += ' ';
    // An empty argument must still be quoted, or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    // Counts a run of backslashes held back until the next character shows how to write them. One
    // backslash before a quote becomes three and the quote; before a letter it stays one.
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes are literal unless they precede a quote.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    // A trailing run is doubled, or its last backslash would escape the closing quote.
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

std::string shell_execute_error_text(std::intptr_t code) {
  switch (code) {
    case 0:
    case 8:  // SE_ERR_OOM
      return "the system is out of memory or resources";
    case 26:  // SE_ERR_SHARE
      return "a sharing violation occurred";
    case 27:  // SE_ERR_ASSOCINCOMPLETE
    case 31:  // SE_ERR_NOASSOC
      return "no application is associated with the installer";
    case 28:  // SE_ERR_DDETIMEOUT
    case 29:  // SE_ERR_DDEFAIL
    case 30:  // SE_ERR_DDEBUSY
      return "the DDE transaction failed";
    case 32:  // SE_ERR_DLLNOTFOUND
      return "the specified DLL was not found";
    default:
      return "ShellExecuteW failed with code " + std::to_string(code);
  }
}

}  // namespace platform::windows
