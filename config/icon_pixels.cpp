#include "config/icon_pixels.h"

#include <algorithm>
#include <utility>

namespace velmo_quillanthorpe {

std::optional<platform::RgbaImage> icon_to_rgba(const platform::IconBitmaps& bitmaps) {
  const std::size_t bytes = std::size_t{4} * bitmaps.width * bitmaps.height;
  if (bitmaps.color.size() < bytes) return std::nullopt;
  std::vector<std::uint8_t> pixels(bitmaps.color.begin(), bitmaps.color.begin() + bytes);

  bool has_alpha = false;
  for (std::size_t i = 3; i < pixels.size(); i += 4) has_alpha = has_alpha || pixels[i] != 0;
  if (!has_alpha) {
    const std::size_t count = std::min(pixels.size(), bitmaps.mask.size()) / 4;
    for (std::size_t p = 0; p < count; ++p) pixels[4 * p + 3] = bitmaps.mask[4 * p] == 0 ? 255 : 0;
  }
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return platform::RgbaImage{bitmaps.width, bitmaps.height, std::move(pixels)};
}

}  // namespace velmo_quillanthorpe
