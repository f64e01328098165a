#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "src/platform/result.h"

namespace platform {

// Unpacks a ZIP archive held in memory into `folder` (which must exist) and
// returns the files written, in archive order. An entry whose name is absolute
// or climbs out of the folder fails the whole unpack before anything is
// written, and so does a symbolic link. A file stored with a Unix mode that
// lets anyone run it is made runnable. The unpacked total is capped at
// `max_total_bytes`.
Result<std::vector<std::filesystem::path>> unpack_zip(std::span<const std::uint8_t> archive,
                                                      const std::filesystem::path& folder,
                                                      std::uint64_t max_total_bytes);

}  // namespace platform
