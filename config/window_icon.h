#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "src/platform/image.h"

namespace velmo_quillanthorpe {

// The system's icon size; Linux has no such metric, so the shell uses the size
// Windows reports by default.
inline constexpr int kIconMetric = 32;

// The program's own icon (icons/icon.ico, built into the program).
std::span<const std::uint8_t> program_icon_resource();

// The window icon at the system's icon size from `resource` (an ICO file): a
// metric of 0 or less counts as 32. None on any failure.
std::optional<platform::RgbaImage> load_window_icon(std::span<const std::uint8_t> resource,
                                                    int width_metric, int height_metric);

// The running program's window icon: on Windows its icon resource as the
// system loads it, elsewhere the ICO file built in, at kIconMetric. None on
// any failure.
std::optional<platform::RgbaImage> program_window_icon();

}  // namespace velmo_quillanthorpe
