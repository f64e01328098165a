/*
 * Takes one image out of an icon file and delivers it as colour and mask bitmaps of the requested
 * size. The directory is checked and read first, the best-fitting entry is chosen by its listed
 * size, and its leading bytes select the PNG or DIB decoder. Both decoders produce top-down rows
 * of four bytes a pixel, so the final scaling treats colour and mask alike. Unusable input gives
 * an empty result.
 */
#include "config/ico_file.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace velmo_quillanthorpe {
namespace {

// The size is what the directory claims and may differ from the decoded one; `data` is a view of
// the caller's buffer.
struct Entry {
  std::uint32_t width;
  std::uint32_t height;
  std::span<const std::uint8_t> data;
};

// The caller ensures that `at + 1` is inside the span.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}

std::optional<std::vector<Entry>> read_directory(std::span<const std::uint8_t> ico) {
  if (ico.size() < 6 || u16(ico, 0) != 0 || u16(ico, 2) != 1) return std::nullopt;
  const std::uint32_t count = u16(ico, 4);
  if (ico.size() < 6 + std::size_t{16} * count) return std::nullopt;
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + std::size_t{16} * i;
    const std::uint32_t size = u32(ico, at + 8);
    const std::uint32_t offset = u32(ico, at + 12);
    // Checking the offset first keeps the subtraction from wrapping: in a file of 1000 bytes,
    // offset 900 leaves 100, so a size of 200 is refused.
    if (offset > ico.size() || size > ico.size() - offset) return std::nullopt;
    // A size byte holds at most 255, so 0 stands for 256.
    entries.push_back({ico[at] == 0 ? 256u : ico[at], ico[at + 1] == 0 ? 256u : ico[at + 1],
                       ico.subspan(offset, size)});
  }
  return entries;
}

// With square images of 16, 32 and 48, a request for 24 gets 32 and one for 64 gets 48. Null comes
// back only for an empty list, which load_ico_bitmaps rules out.
const Entry* choose(const std::vector<Entry>& entries, std::uint32_t width, std::uint32_t height) {
  const Entry* best = nullptr;
  for (const Entry& e : entries) {
    if (e.width == width && e.height == height) return &e;
  }
  for (const Entry& e : entries) {  // the smallest that is at least as large
    if (e.width >= width && e.height >= height && (!best || e.width < best->width)) best = &e;
  }
  for (const Entry& e : entries) {  // else the largest
    if (!best || (best->width < width && e.width > best->width)) best = &e;
  }
  return best;
}

// Decoded with libpng; the mask is clear wherever the image is not fully transparent.
std::optional<platform::IconBitmaps> decode_png(std::span<const std::uint8_t> data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  // Bounds the size before the pixel buffer is allocated.
  if (image.width == 0 || image.width > 1024 || image.height == 0 || image.height > 1024) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The same byte order as a DIB, so both decoders fill `color` alike.
  image.format = PNG_FORMAT_BGRA;
  platform::IconBitmaps out{
      image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), {}};
  if (!png_image_finish_read(&image, nullptr, out.color.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  out.mask.resize(out.color.size());
  for (std::size_t i = 0; i < out.color.size(); i += 4) {
    const std::uint8_t bit = out.color[i + 3] == 0 ? 0xff : 0;
    std::memset(&out.mask[i], bit, 3);
  }
  return out;
}

// A BITMAPINFOHEADER DIB of twice the icon's height: the colour rows, then the
// 1-bit AND mask, both bottom-up.
std::optional<platform::IconBitmaps> decode_dib(std::span<const std::uint8_t> data) {
  if (data.size() < 40 || u32(data, 0) < 40) return std::nullopt;
  const std::uint32_t header = u32(data, 0);
  const auto width = static_cast<std::int32_t>(u32(data, 4));
  const auto double_height = static_cast<std::int32_t>(u32(data, 8));
  const std::uint32_t bits = u16(data, 14);
  const std::uint32_t compression = u32(data, 16);
  if (width <= 0 || width > 1024 || double_height <= 0 || double_height > 2048 ||
      double_height % 2 != 0 || compression != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(double_height / 2);
  std::uint32_t colors = 0;
  // A count of 0 means the full palette; a larger one is capped, so at 4 bits both 0 and 300 give
  // 16.
  if (bits <= 8) colors = u32(data, 32) != 0 ? std::min(u32(data, 32), 1u << bits) : 1u << bits;
  const std::size_t palette = header;
  const std::size_t pixels = palette + std::size_t{4} * colors;
  // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits and take 12 bytes.
  const std::size_t color_stride = (std::size_t{w} * bits + 31) / 32 * 4;
  const std::size_t mask_stride = (std::size_t{w} + 31) / 32 * 4;
  const std::size_t mask = pixels + color_stride * h;
  // The mask comes last, so this one bound covers the palette and colour rows too.
  if (mask + mask_stride * h > data.size()) return std::nullopt;

  platform::IconBitmaps out{w, h, std::vector<std::uint8_t>(std::size_t{4} * w * h),
                            std::vector<std::uint8_t>(std::size_t{4} * w * h)};
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = data.data() + pixels + color_stride * (h - 1 - y);
    const std::uint8_t* mask_row = data.data() + mask + mask_stride * (h - 1 - y);
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* px = &out.color[4 * (std::size_t{y} * w + x)];
      if (bits == 32) {
        std::memcpy(px, row + 4 * x, 4);
      } else if (bits == 24) {
        std::memcpy(px, row + 3 * x, 3);
      } else {
        const std::size_t bit = std::size_t{x} * bits;
        // The leftmost pixel sits in the high bits: at 4 bits, x = 3 gives bit 12, thus byte 1
        // shifted by 0, its low half.
        const std::uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond the palette leaves the pixel zero.
        if (index < colors) std::memcpy(px, data.data() + palette + 4 * index, 3);
      }
      const bool transparent = (mask_row[x / 8] >> (7 - x % 8)) & 1;
      std::memset(&out.mask[4 * (std::size_t{y} * w + x)], transparent ? 0xff : 0, 3);
    }
  }
  return out;
}

std::vector<std::uint8_t> scale(const std::vector<std::uint8_t>& pixels, std::uint32_t from_w,
                                std::uint32_t from_h, std::uint32_t to_w, std::uint32_t to_h) {
  std::vector<std::uint8_t> out(std::size_t{4} * to_w * to_h);
  for (std::uint32_t y = 0; y < to_h; ++y) {
    // Rounds down to a source row, which stays in range: from 48 to 32, row 5 reads 7 and row 31
    // reads 46.
    const std::size_t sy = std::size_t{y} * from_h / to_h;
    for (std::uint32_t x = 0; x < to_w; ++x) {
      const std::size_t sx = std::size_t{x} * from_w / to_w;
      std::memcpy(&out[4 * (std::size_t{y} * to_w + x)], &pixels[4 * (sy * from_w + sx)], 4);
    }
  }
  return out;
}

}  // namespace

std::optional<platform::IconBitmaps> load_ico_bitmaps(std::span<const std::uint8_t> ico,
                                                      std::uint32_t width, std::uint32_t height) {
  const auto entries = read_directory(ico);
  if (!entries || entries->empty()) return std::nullopt;
  const Entry* entry = choose(*entries, width, height);
  constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const bool png = entry->data.size() >= kPngSignature.size() &&
                   std::equal(kPngSignature.begin(), kPngSignature.end(), entry->data.begin());
  auto bitmaps = png ? decode_png(entry->data) : decode_dib(entry->data);
  if (!bitmaps || (bitmaps->width == width && bitmaps->height == height)) return bitmaps;
  // Both calls need the old size, so width and height are updated after them.
  bitmaps->color = scale(bitmaps->color, bitmaps->width, bitmaps->height, width, height);
  bitmaps->mask = scale(bitmaps->mask, bitmaps->width, bitmaps->height, width, height);
  bitmaps->width = width;
  bitmaps->height = height;
  return bitmaps;
}

}  // namespace velmo_quillanthorpe
