#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "src/platform/image.h"

namespace platform {

// An icon's two bitmaps as the system hands them over: 32-bit pixels, rows top
// to bottom, colour as blue, green, red, alpha; a mask pixel's first byte is 0
// where the icon is opaque.
struct IconBitmaps {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> color;
  std::vector<std::uint8_t> mask;
};

// The icon as RGBA. When no colour pixel has alpha, the mask supplies it
// (255 where the mask's first byte is 0, else 0) over as many pixels as both
// bitmaps hold; otherwise the icon keeps its own alpha. None when the colour
// bitmap is shorter than width x height pixels.
std::optional<RgbaImage> icon_to_rgba(const IconBitmaps& bitmaps);

}  // namespace platform
