/*
 * Checks both directions between icons and RGBA pixels. The first test loads the program's icon
 * resource, converts it and compares it byte for byte with a stored fixture. The second sends a
 * small image through icon_from_image and turns the handle back into pixels with read_back, so the
 * two images can be compared whole.
 */
#include "src/platform/windows/icon.h"

#include <gtest/gtest.h>

#include "config/icon_pixels.h"
#include "tests/windows/support/helpers.h"

namespace platform::windows {
namespace {

std::optional<RgbaImage> read_back(HICON icon) {
  ICONINFO info{};
  // GetIconInfo hands out new copies of the colour and mask bitmaps, which must be deleted here;
  // the icon itself stays with the caller.
  if (!GetIconInfo(icon, &info)) return std::nullopt;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  RgbaImage image{
      static_cast<std::uint32_t>(bitmap.bmWidth), static_cast<std::uint32_t>(bitmap.bmHeight), {}};
  image.rgba.resize(std::size_t{4} * image.width * image.height);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = bitmap.bmWidth;
  // A negative height asks for rows from the top down; a positive one would give the image upside
  // down.
  format.bmiHeader.biHeight = -bitmap.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, image.rgba.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // GetDIBits writes 32-bit pixels as blue, green, red, alpha; swapping bytes 0 and 2 of each
  // gives RGBA.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    std::swap(image.rgba[i], image.rgba[i + 2]);
  return image;
}

TEST(WindowsIcon, TheIconResourceLoadsAtTheSystemIconSize) {
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  const auto bitmaps = load_program_icon();
  ASSERT_TRUE(bitmaps);
  EXPECT_EQ(bitmaps->width, 32u);
  EXPECT_EQ(bitmaps->height, 32u);
  // The same pixels as the ICO file's own 32-pixel image, read by the
  // portable loader: colours in RGBA order, alpha kept. The fixture is what
  // load_window_icon(program_icon_resource(), 32, 32) gives on Linux; make it
  // again when config/icons/icon.ico changes.
  const auto icon = velmo_quillanthorpe::icon_to_rgba(*bitmaps);
  ASSERT_TRUE(icon);
  const std::string expected =
      testing_windows::read_whole(std::filesystem::path(VQ_WINDOWS_FIXTURES) / "icon-32.rgba");
  // A mismatch must stop the test, because std::equal below reads as many bytes from expected as
  // the icon has.
  ASSERT_EQ(expected.size(), icon->rgba.size());
  EXPECT_TRUE(std::equal(icon->rgba.begin(), icon->rgba.end(), expected.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));

  EXPECT_EQ(load_program_icon(4242), std::nullopt);  // no such resource
}

TEST(WindowsIcon, AnImageBecomesAnIconOfTheSamePixels) {
  RgbaImage image{3, 2, {}};
  // Pixel 5 is 200, 10, 250, 250. Red and alpha change from pixel to pixel, so flipped rows or
  // swapped channels would show.
  for (std::uint8_t p = 0; p < 6; ++p)
    image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(p * 40), 10, 250,
                                         static_cast<std::uint8_t>(255 - p)});
  HICON icon = icon_from_image(image);
  ASSERT_TRUE(icon);
  const auto back = read_back(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->rgba, image.rgba);

  // A 4 by 4 image needs 64 bytes and gets 8.
  EXPECT_EQ(icon_from_image(RgbaImage{4, 4, std::vector<std::uint8_t>(8)}), nullptr);  // short
}

}  // namespace
}  // namespace platform::windows
