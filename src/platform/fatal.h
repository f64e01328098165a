#pragma once

#include <string_view>

namespace platform {

// Ends the process on a condition the program cannot go on from: the message
// goes to standard error as one line and the exit code is 101. No dialog.
[[noreturn]] void fatal_stop(std::string_view message);

}  // namespace platform
