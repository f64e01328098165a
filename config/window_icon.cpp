#include "config/window_icon.h"

#include "config/ico_file.h"
#include "config/icon_pixels.h"
#include "src/platform/program_icon.h"

namespace velmo_quillanthorpe {
namespace {

std::uint32_t icon_side(int metric) {
  return metric <= 0 ? 32u : static_cast<std::uint32_t>(metric);
}

}  // namespace

std::optional<platform::RgbaImage> load_window_icon(std::span<const std::uint8_t> resource,
                                                    int width_metric, int height_metric) {
  const auto bitmaps =
      load_ico_bitmaps(resource, icon_side(width_metric), icon_side(height_metric));
  if (!bitmaps) return std::nullopt;
  return icon_to_rgba(*bitmaps);
}

std::optional<platform::RgbaImage> program_window_icon() {
#ifdef _WIN32
  const auto bitmaps = platform::program_icon_bitmaps();
  if (!bitmaps) return std::nullopt;
  return icon_to_rgba(*bitmaps);
#else
  return load_window_icon(program_icon_resource(), kIconMetric, kIconMetric);
#endif
}

}  // namespace velmo_quillanthorpe
