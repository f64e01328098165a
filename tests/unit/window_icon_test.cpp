/*
 * Checks how icon files are read, turned into RGBA pixels and chosen by size, and that the
 * program's own icon matches its sources. Helpers build small ICO files byte by byte, with DIB or
 * PNG entries, so the expected pixels can be worked out by hand. Those bytes go through
 * load_ico_bitmaps, which gives BGRA colour and a mask, and then icon_to_rgba, which settles the
 * alpha. The last tests use the icon built into the program and compare it with the committed file
 * and with a fresh drawing.
 */
#include "config/window_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "config/ico_file.h"
#include "config/icon_pixels.h"
#include "support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::IconBitmaps;

// Low byte first, as ICO and DIB files store numbers: 0x1234 is written as 34 12.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// A DIB icon entry: `rows` top to bottom (each pixel `bits` wide, given as
// palette indices or packed BGR(A) bytes), stored bottom-up, then the AND mask
// (1 = transparent), also bottom-up.
Bytes dib(std::uint32_t w, std::uint32_t h, std::uint32_t bits, const std::vector<Bytes>& rows,
          const std::vector<std::vector<int>>& mask, const Bytes& palette = {}) {
  Bytes b;
  // The header's own size, 40 bytes, which also tells a DIB entry from a PNG one.
  put32(b, 40);
  put32(b, w);
  // An icon's DIB gives twice the height, because it counts the colour rows and the mask rows
  // together.
  put32(b, 2 * h);
  put16(b, 1);
  put16(b, bits);
  for (int i = 0; i < 4; ++i) put32(b, 0);  // compression: none; sizes and resolutions unset
  put32(b, palette.size() / 4);             // colours used
  put32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  // Rows are padded to whole groups of four bytes: 3 pixels of 4 bits are 12 bits, and (12 + 31) /
  // 32 * 4 gives 4.
  const std::size_t stride = (w * bits + 31) / 32 * 4;
  // Counts from h - 1 down to 0; the test comes before the decrement, so the unsigned index is
  // never used after wrapping.
  for (std::size_t y = h; y-- > 0;) {
    Bytes row = rows[y];
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  const std::size_t mask_stride = (w + 31) / 32 * 4;
  for (std::size_t y = h; y-- > 0;) {
    Bytes row(mask_stride, 0);
    // The leftmost pixel is the highest bit: x = 1 sets bit 6, so the mask {0, 1} becomes 0x40.
    for (std::size_t x = 0; x < w; ++x) row[x / 8] |= mask[y][x] << (7 - x % 8);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes png(std::uint32_t w, std::uint32_t h, const Bytes& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer libpng just works out the size; the second call writes the image into a buffer
  // that large.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

struct IcoEntry {
  std::uint32_t side;
  Bytes data;
};

Bytes ico(const std::vector<IcoEntry>& entries) {
  Bytes b;
  put16(b, 0);
  put16(b, 1);
  put16(b, entries.size());
  // The data starts after the 6-byte header and 16 bytes for each entry: with three entries the
  // first image is at 54.
  std::uint32_t offset = 6 + 16 * entries.size();
  for (const auto& e : entries) {
    // The side is held in one byte, so 256 does not fit and is written as 0.
    b.push_back(e.side == 256 ? 0 : e.side);
    b.push_back(e.side == 256 ? 0 : e.side);
    b.insert(b.end(), {0, 0});
    put16(b, 1);
    // The directory says 32 bits whatever the entry holds; the tests with 4-bit and 24-bit images
    // need a reader that goes by the DIB's own header.
    put16(b, 32);
    put32(b, e.data.size());
    put32(b, offset);
    offset += e.data.size();
  }
  for (const auto& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

TEST(IconToRgba, AllZeroAlphaTakesAlphaFromTheMaskAndSwapsToRgba) {
  // The mask has four bytes per pixel, too: 0 makes the pixel opaque and 255 transparent, so the
  // alphas become 255 and 0.
  const IconBitmaps bitmaps{2, 1, {10, 20, 30, 0, 40, 50, 60, 0}, {0, 0, 0, 0, 255, 255, 255, 0}};
  const auto image = icon_to_rgba(bitmaps);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, (Bytes{30, 20, 10, 255, 60, 50, 40, 0}));
}

TEST(IconToRgba, AnyAlphaKeepsTheIconsOwnAlphaEverywhere) {
  // A single alpha of 1 is enough to leave the mask aside: the first pixel stays at 0 although its
  // mask says opaque.
  const IconBitmaps bitmaps{2, 1, {10, 20, 30, 0, 40, 50, 60, 1}, {0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(icon_to_rgba(bitmaps)->rgba, (Bytes{30, 20, 10, 0, 60, 50, 40, 1}));
}

TEST(IconToRgba, ShortMaskCoversOnlyItsPixelsAndShortColourFails) {
  // The mask ends after the first pixel, which becomes opaque; the second has no mask and keeps
  // its alpha of 0.
  const IconBitmaps short_mask{2, 1, {1, 2, 3, 0, 4, 5, 6, 0}, {0, 0, 0, 0}};
  EXPECT_EQ(icon_to_rgba(short_mask)->rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 0}));
  // Four pixels need 16 colour bytes and there are 8, so no image comes back.
  const IconBitmaps short_colour{2, 2, {1, 2, 3, 0, 4, 5, 6, 0}, {}};
  EXPECT_FALSE(icon_to_rgba(short_colour));
}

TEST(IcoFile, ThirtyTwoBitDibIsReadTopDownWithItsMask) {
  // Top row: blue, green; bottom row: red, white. Only the bottom-right pixel
  // is transparent in the mask.
  const Bytes data = dib(2, 2, 32, {{255, 0, 0, 0, 0, 255, 0, 0}, {0, 0, 255, 0, 255, 255, 255, 0}},
                         {{0, 0}, {0, 1}});
  const auto bitmaps = load_ico_bitmaps(ico({{2, data}}), 2, 2);
  ASSERT_TRUE(bitmaps);
  // The rows are in the order given to dib, although the file holds them bottom-up.
  EXPECT_EQ(bitmaps->color, (Bytes{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0}));
  const auto image = icon_to_rgba(*bitmaps);
  EXPECT_EQ(image->rgba, (Bytes{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 0}));
}

TEST(IcoFile, PalettedAndTwentyFourBitDibs) {
  const Bytes palette = {0, 0, 0, 0, 10, 20, 30, 0};  // black, (B10 G20 R30)
  // Each byte holds two pixels, high half first: 0x10, 0x10 gives the palette indices 1, 0, 1 and
  // a spare 0.
  const Bytes four_bit = dib(3, 1, 4, {{0x10, 0x10}}, {{0, 1, 0}}, palette);
  const auto paletted = load_ico_bitmaps(ico({{3, four_bit}}), 3, 1);
  ASSERT_TRUE(paletted);
  EXPECT_EQ(paletted->color, (Bytes{10, 20, 30, 0, 0, 0, 0, 0, 10, 20, 30, 0}));
  EXPECT_EQ(icon_to_rgba(*paletted)->rgba, (Bytes{30, 20, 10, 255, 0, 0, 0, 0, 30, 20, 10, 255}));

  // Three bytes of colour and one of padding; with no alpha in the file, the mask makes the pixel
  // opaque.
  const Bytes rgb = dib(1, 1, 24, {{7, 8, 9}}, {{0}});
  EXPECT_EQ(icon_to_rgba(*load_ico_bitmaps(ico({{1, rgb}}), 1, 1))->rgba, (Bytes{9, 8, 7, 255}));
}

TEST(IcoFile, PngEntryKeepsItsAlpha) {
  // The 128 keeps the alpha from being all zero, so the second pixel's 0 is taken as its own and
  // not replaced from a mask.
  const Bytes rgba = {255, 0, 0, 128, 0, 0, 255, 0};
  const auto bitmaps = load_ico_bitmaps(ico({{2, png(2, 1, rgba)}}), 2, 1);
  ASSERT_TRUE(bitmaps);
  EXPECT_EQ(icon_to_rgba(*bitmaps)->rgba, rgba);
}

TEST(IcoFile, PicksTheExactSizeElseTheNextLargerScaled) {
  // A square whose every pixel has the blue value `blue`.
  const auto solid = [](std::uint32_t side, std::uint8_t blue) {
    std::vector<Bytes> rows(side);
    for (auto& row : rows) {
      // One colour throughout, so scaling does not change it and the first byte tells which image
      // was picked.
      for (std::uint32_t x = 0; x < side; ++x) row.insert(row.end(), {blue, 0, 0, 255});
    }
    return dib(side, side, 32, rows,
               std::vector<std::vector<int>>(side, std::vector<int>(side, 0)));
  };
  const Bytes file = ico({{4, solid(4, 1)}, {8, solid(8, 2)}, {16, solid(16, 3)}});
  struct Case {
    std::uint32_t side;
    std::uint8_t blue;
  };
  // 8 and 4 are there as they are; 6 is scaled from 8, 12 from 16 and 2 from 4. Nothing reaches
  // 20, so the largest image, 16, is used.
  for (const Case c : {Case{8, 2}, Case{4, 1}, Case{6, 2}, Case{12, 3}, Case{20, 3}, Case{2, 1}}) {
    const auto bitmaps = load_ico_bitmaps(file, c.side, c.side);
    ASSERT_TRUE(bitmaps) << c.side;
    EXPECT_EQ(bitmaps->width, c.side);
    EXPECT_EQ(bitmaps->height, c.side);
    EXPECT_EQ(bitmaps->color.size(), 4u * c.side * c.side);
    EXPECT_EQ(bitmaps->color[0], c.blue) << c.side;
  }
}

TEST(IcoFile, MalformedFilesGiveNone) {
  const Bytes good = ico({{1, dib(1, 1, 32, {{1, 2, 3, 4}}, {{0}})}});
  // One byte short: the last row of the mask is incomplete.
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes not_an_icon = good;
  not_an_icon[2] = 2;  // a cursor file
  Bytes bad_offset = good;
  // Byte 18 is the low byte of the first entry's data offset, so 22 becomes 255, beyond the end of
  // this 70-byte file.
  bad_offset[18] = 0xff;
  const Bytes sixteen_bit = ico({{1, dib(1, 1, 16, {{1, 2}}, {{0}})}});
  // The PNG signature is right, but the data stops two bytes later.
  const Bytes broken_png = ico({{1, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}}});
  for (const Bytes& file : {truncated, not_an_icon, bad_offset, sixteen_bit, broken_png, Bytes{}}) {
    EXPECT_FALSE(load_ico_bitmaps(file, 1, 1));
  }
  // The file the others were made from does load, so their refusal comes from the changes.
  EXPECT_TRUE(load_ico_bitmaps(good, 1, 1));
}

TEST(WindowIcon, ProgramIconIsTheCommittedFileAndTheWebCopy) {
  for (const char* path : {VQ_SOURCE_DIR "/config/icons/icon.ico", VQ_WEB_DIST "/icon.ico"}) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto resource = program_icon_resource();
    // With both ends given, std::equal compares the lengths as well, so a longer or shorter file
    // fails.
    EXPECT_TRUE(std::equal(resource.begin(), resource.end(), file.begin(), file.end())) << path;
  }
}

Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The icon file is drawn from the page's icon (web/public/icon.svg) by
// scripts/make_icon.sh: drawn again now, every one of its six images shows
// the same picture, to within what a renderer's rounding changes.
TEST(WindowIcon, TheIconFileIsDrawnFromTheWebIcon) {
  TempDir dir;
  const std::filesystem::path drawn = dir.path() / "icon.ico";
  const std::string command = "'" VQ_SOURCE_DIR "/scripts/make_icon.sh' '" + drawn.string() + "'";
  // The script must succeed before its output is read; otherwise the later failures would hide the
  // cause.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Bytes fresh = read_bytes(drawn);
  const auto committed = program_icon_resource();
  for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 256u}) {
    const auto want = load_ico_bitmaps(fresh, size, size);
    const auto have = load_ico_bitmaps(committed, size, size);
    ASSERT_TRUE(want && have) << size;
    ASSERT_EQ(have->width, size);
    // The loop below uses one index for both images, so their sizes have to agree first.
    ASSERT_EQ(have->color.size(), want->color.size()) << size;
    int largest = 0;
    for (std::size_t i = 0; i < have->color.size(); ++i)
      largest = std::max(largest, std::abs(int(have->color[i]) - int(want->color[i])));
    // Each colour byte may differ by up to 4: 200 against 204 passes, 200 against 205 does not.
    EXPECT_LE(largest, 4) << "the " << size << "-pixel image is not the web icon's";
  }
}

TEST(WindowIcon, MetricsOfZeroOrLessGiveThirtyTwoSquare) {
  // 0 and -1 fall back to 32, and 32 itself must give the same size.
  for (int metric : {0, -1, 32}) {
    const auto icon = load_window_icon(program_icon_resource(), metric, metric);
    ASSERT_TRUE(icon) << metric;
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    EXPECT_EQ(icon->rgba.size(), 4u * 32 * 32);
  }
  const auto large = load_window_icon(program_icon_resource(), 256, 256);  // the PNG entry
  ASSERT_TRUE(large);
  EXPECT_EQ(large->rgba.size(), 4u * 256 * 256);
  // Without any icon data there is no icon, even for a usable size.
  EXPECT_FALSE(load_window_icon({}, 32, 32));
}

}  // namespace
}  // namespace velmo_quillanthorpe
