#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// An icon's two bitmaps as the system hands them over: 32-bit pixels, rows top
// to bottom, colour as blue, green, red, alpha; a mask pixel's first byte is 0
// where the icon is opaque. An ICO file's images hold the same.
struct IconBitmaps {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> color;
  std::vector<std::uint8_t> mask;
};

// Windows only (windows/icon.cpp): the bitmaps of the program's own icon
// resource at the system's icon size; none on any failure. A Linux program
// carries no icon resource, and its window icon is read from the ICO file
// built into it instead.
std::optional<IconBitmaps> program_icon_bitmaps();

}  // namespace platform
