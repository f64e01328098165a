// What the App of the Windows back end tells pages about the desktop: images
// read from their bytes, the user's folders, the screens and how it was installed.
#include "src/platform/windows/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace platform {
namespace {

// Two pixels: opaque red, then blue at half opacity.
constexpr std::uint8_t kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
    0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class WindowsAppServices : public testing::Test {
 protected:
  WindowsApp app{AppSpec{}, AppContext{}, {}};
};

TEST_F(WindowsAppServices, ReadsImagesAsRgba) {
  auto png = app.decode_image(kPng);
  ASSERT_TRUE(png) << png.error().message;
  EXPECT_EQ(png->width, 2u);
  EXPECT_EQ(png->height, 1u);
  EXPECT_EQ(png->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

  std::ifstream file(VQ_PROGRAM_ICON_FILE, std::ios::binary);
  const std::vector<std::uint8_t> ico{std::istreambuf_iterator<char>(file), {}};
  auto icon = app.decode_image(ico);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_GT(icon->width, 0u);
  EXPECT_EQ(icon->width, icon->height);
  EXPECT_EQ(icon->rgba.size(), std::size_t(icon->width) * icon->height * 4);

  const std::uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  auto refused = app.decode_image(garbage);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, Error::Code::InvalidInput);
  EXPECT_EQ(refused.error().message, "the image cannot be read: no image in the bytes");
}

TEST_F(WindowsAppServices, NamesTheUsersFoldersAndTheScreens) {
  for (UserFolder kind : {UserFolder::Download, UserFolder::Home, UserFolder::LocalData,
                          UserFolder::Config, UserFolder::Document}) {
    const auto folder = app.user_folder(kind);
    ASSERT_TRUE(folder) << static_cast<int>(kind);
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
  }
  EXPECT_FALSE(app.user_folder(UserFolder::Runtime));
  const auto primary = app.primary_monitor();
  ASSERT_TRUE(primary);
  EXPECT_GT(primary->size.width, 0u);
  EXPECT_THAT(app.monitors(), testing::Not(testing::IsEmpty()));
  EXPECT_TRUE(app.cursor_position());
}

TEST_F(WindowsAppServices, AnInstalledProgramCameFromTheNsisInstaller) {
  EXPECT_FALSE(app.bundle_type());
  // The installer's uninstaller lies beside an installed program.
  const auto uninstaller = *app.resource_dir() / "uninstall.exe";
  std::ofstream(uninstaller) << "";
  EXPECT_EQ(app.bundle_type(), "nsis");
  std::filesystem::remove(uninstaller);
}

}  // namespace
}  // namespace platform
