#pragma once

#include <optional>

#include "src/platform/image.h"
#include "src/platform/program_icon.h"

namespace velmo_quillanthorpe {

// The icon as RGBA. When no colour pixel has alpha, the mask supplies it
// (255 where the mask's first byte is 0, else 0) over as many pixels as both
// bitmaps hold; otherwise the icon keeps its own alpha. None when the colour
// bitmap is shorter than width x height pixels.
std::optional<platform::RgbaImage> icon_to_rgba(const platform::IconBitmaps& bitmaps);

}  // namespace velmo_quillanthorpe
