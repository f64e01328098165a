/*
 * Reads the /proc/self/exe link and returns the folder part of its target, or none on error.
 */
#include "src/platform/linux/program_folder.h"

#include <system_error>

namespace platform {

std::optional<std::filesystem::path> running_program_folder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return program.parent_path();
}

}  // namespace platform
