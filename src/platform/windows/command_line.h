#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::windows {

// Joins arguments into one Windows command line, quoting each the way
// CommandLineToArgvW splits them back.
std::string windows_command_line(const std::vector<std::string>& arguments);

// The text for a ShellExecuteW result of 32 or less.
std::string shell_execute_error_text(std::intptr_t code);

}  // namespace platform::windows
