#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The folder of the running program's executable, from /proc/self/exe; none
// when the kernel cannot tell.
std::optional<std::filesystem::path> running_program_folder();

}  // namespace platform
