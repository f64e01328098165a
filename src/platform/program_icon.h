#pragma once

#include <optional>

#include "src/platform/image.h"

namespace platform {

// Windows only (windows/icon.cpp): the program's own icon resource at the
// system's icon size, read back as RGBA; none on any failure. A Linux program
// carries no icon resource, and its window icon is read from the ICO file
// built into it instead.
std::optional<RgbaImage> program_window_icon();

}  // namespace platform
