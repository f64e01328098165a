#pragma once

#include <windows.h>

#include <optional>

#include "src/platform/image.h"
#include "src/platform/program_icon.h"

namespace platform::windows {

// The program's icon resource.
inline constexpr int kProgramIconResource = 32512;

// The icon resource of the running program at the system's icon size
// (SM_CXICON by SM_CYICON, a metric of 0 or less counting as 32), read back
// through LoadImageW, GetIconInfo and GetDIBits; the mask only when no colour
// pixel has alpha. None on any failure.
std::optional<IconBitmaps> load_program_icon(int resource = kProgramIconResource);

// An icon handle showing the image, or null. The caller destroys it.
HICON icon_from_image(const RgbaImage& image);

}  // namespace platform::windows
