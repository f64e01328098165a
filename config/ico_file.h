#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "src/platform/program_icon.h"

namespace velmo_quillanthorpe {

// Loads the image of an ICO file for an icon of width x height, the way the
// system's icon loader does: the entry of exactly that size, else the smallest
// larger one, else the largest, scaled to the size. Entries may be DIBs
// (1, 4, 8, 24 or 32 bits, with their AND mask) or PNG images. None when the
// file or the chosen entry is malformed.
std::optional<platform::IconBitmaps> load_ico_bitmaps(std::span<const std::uint8_t> ico,
                                                      std::uint32_t width, std::uint32_t height);

}  // namespace velmo_quillanthorpe
