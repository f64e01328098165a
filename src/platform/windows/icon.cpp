#include "src/platform/windows/icon.h"

#include <vector>

#include "src/platform/program_icon.h"

namespace platform::windows {
namespace {

int icon_side(int metric) {
  return metric > 0 ? metric : 32;
}

// The bitmap as 32-bit pixels in rows top to bottom; none when fewer rows
// than asked come back.
std::optional<std::vector<std::uint8_t>> read_pixels(HDC dc, HBITMAP bitmap, int width,
                                                     int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> pixels(std::size_t{4} * width * height);
  const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  if (rows < height) return std::nullopt;
  return pixels;
}

}  // namespace

std::optional<IconBitmaps> load_program_icon(int resource) {
  const int width = icon_side(GetSystemMetrics(SM_CXICON));
  const int height = icon_side(GetSystemMetrics(SM_CYICON));
  HMODULE module = GetModuleHandleW(nullptr);
  if (!module) return std::nullopt;
  auto icon = static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(resource), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
  if (!icon) return std::nullopt;

  std::optional<IconBitmaps> read;
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    // A monochrome icon has no colour bitmap; it is not supported.
    if (info.hbmColor) {
      HDC dc = GetDC(nullptr);
      IconBitmaps bitmaps{
          static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}, {}};
      if (auto color = read_pixels(dc, info.hbmColor, width, height)) {
        bitmaps.color = std::move(*color);
        bool has_alpha = false;
        for (std::size_t i = 3; i < bitmaps.color.size(); i += 4)
          has_alpha = has_alpha || bitmaps.color[i] != 0;
        // The mask matters only to an icon without alpha.
        auto mask = has_alpha
                        ? std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>())
                        : read_pixels(dc, info.hbmMask, width, height);
        if (mask) {
          bitmaps.mask = std::move(*mask);
          read = std::move(bitmaps);
        }
      }
      ReleaseDC(nullptr, dc);
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  return read;
}

HICON icon_from_image(const RgbaImage& image) {
  const auto width = static_cast<int>(image.width);
  const auto height = static_cast<int>(image.height);
  if (width <= 0 || height <= 0 || image.rgba.size() < std::size_t{4} * width * height)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  header.bV5Height = -height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < std::size_t{4} * width * height; i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // The alpha channel decides; the mask (rows of whole 16-bit words) is clear.
  std::vector<std::uint8_t> clear(std::size_t((width + 15) / 16 * 2) * height, 0);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, clear.data());
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

}  // namespace platform::windows

namespace platform {

std::optional<IconBitmaps> program_icon_bitmaps() {
  return windows::load_program_icon();
}

}  // namespace platform
