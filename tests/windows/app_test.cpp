// What the App of the Windows back end tells pages about the desktop: images
// read from their bytes, the user's folders, the screens and how it was installed.
#include "src/platform/windows/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/windows/support/fake_runtime.h"
#include "tests/windows/support/helpers.h"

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

// What another program changes at the watched path reaches the main thread:
// the entry renamed into place in a folder made after the watch began, the
// entry removed, and the whole folder removed and made again. Once the watch
// has gone, nothing more is told, not even what was on its way.
TEST_F(WindowsAppServices, AWatchSeesAnEntryComeAndGoWhoeverChangesIt) {
  testing_windows::TempFolder root;
  const auto marker = root.path() / ".later" / "capture_paused.json";
  const std::string marker_text = testing_windows::path_text(marker);
  int changes = 0;
  bool on_main = true;
  auto watch = app.watch_path(marker, [&] {
    ++changes;
    on_main = on_main && app.on_main_thread();
  });
  ASSERT_TRUE(watch) << watch.error().message;

  const auto seen_after = [&](std::vector<std::string> step) {
    const int before = changes;
    const auto ran = make_system()->run_captured(testing_windows::helper(step));
    EXPECT_TRUE(ran && ran->exit_code == 0)
        << step[0] << ": " << (ran ? ran->standard_error : ran.error().message);
    return testing_windows::pump_until([&] { return changes > before; });
  };
  const std::vector<std::string> place = {"place", marker_text, R"({"until":null})"};
  EXPECT_TRUE(seen_after(place)) << "the marker came in a new folder";
  EXPECT_TRUE(seen_after({"remove", marker_text})) << "the marker went";
  EXPECT_TRUE(seen_after(place)) << "the marker came back";
  EXPECT_TRUE(seen_after({"remove", testing_windows::path_text(marker.parent_path())}))
      << "the marker's folder went";
  EXPECT_TRUE(seen_after(place)) << "the marker came in its folder made again";
  EXPECT_TRUE(on_main);

  std::filesystem::remove(marker);
  watch->reset();
  const int at_end = changes;
  testing_windows::pump_until([] { return true; });
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(changes, at_end);
}

}  // namespace
}  // namespace platform
