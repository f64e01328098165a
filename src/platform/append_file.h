#pragma once

#include <filesystem>
#include <string_view>

#include "src/platform/result.h"

namespace platform {

// Appends `bytes` to the file with one write, creating the file when missing,
// so that lines appended at the same time by several threads or processes
// stay whole. The file stays shared for reading, writing and deletion.
Result<void> append_to_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
