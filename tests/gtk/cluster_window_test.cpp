// The cluster map in the program's own window: the engine stand-in with a
// few projects on the engine's port, the built interface, and WebKitGTK's
// WebGL drawing the stars. The window's pictures go to artifacts/.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>

#include "gtk/support/child_process.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/engine_port.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/private_network.h"
#include "gtk/support/x_windows.h"
#include "tests/unit/support/temp_dir.h"

namespace {

using test_support::ChildProcess;
using test_support::EnginePortTurn;
using test_support::kEnginePort;
using test_support::port_open;
using test_support::press_keys_in;
using test_support::run_until;

const std::string kProgram = std::string(VQ_BINARY_DIR) + "/velmo-quillanthorpe";
const std::string kEngine = std::string(VQ_SOURCE_DIR) + "/engine/quillanthorpe.mjs";

// The engine's port is fixed, so this test runs, with every program it
// starts, in a network of its own. Done before main, while this process has one thread.
const std::string kPrivateNetworkError = test_support::enter_private_network();

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

Pixbuf grab_screen() {
  GdkWindow* root = gdk_get_default_root_window();
  return Pixbuf(gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                           gdk_window_get_height(root)));
}

struct Region {
  int left, top, right, bottom;
};

// The window: 1440 × 900, centred on the screen.
int window_left(GdkPixbuf* screen) {
  return (gdk_pixbuf_get_width(screen) - 1440) / 2;
}
int window_top(GdkPixbuf* screen) {
  return (gdk_pixbuf_get_height(screen) - 900) / 2;
}

// The map's open part in screen pixels: right of the sidebar and the cards, above the agent bar.
Region map_region(GdkPixbuf* screen) {
  const int x = window_left(screen);
  const int y = window_top(screen);
  return {x + 232 + 320, y + 270, x + 1440, y + 900 - 80};
}

// Counts the pixels of the region that `wanted` accepts, given their red, green and blue.
template <typename Test>
int count_pixels(GdkPixbuf* pixbuf, Region region, Test wanted) {
  auto [left, top, right, bottom] = region;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  right = std::min(right, gdk_pixbuf_get_width(pixbuf));
  bottom = std::min(bottom, gdk_pixbuf_get_height(pixbuf));
  int count = 0;
  for (int y = std::max(top, 0); y < bottom; ++y)
    for (int x = std::max(left, 0); x < right; ++x) {
      const guchar* p = data + y * stride + x * channels;
      if (wanted(p[0], p[1], p[2])) ++count;
    }
  return count;
}

// Pixels of a star's colour: bright and clearly tinted. The map's dark
// gradient, its light one, white or dark text and grey cards are none.
int star_pixels(GdkPixbuf* pixbuf, Region region) {
  return count_pixels(pixbuf, region, [](int r, int g, int b) {
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    return high > 140 && high - low > 70;
  });
}

double luminance(int r, int g, int b) {
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

void save_artifact(GdkPixbuf* picture, const std::string& name) {
  const std::filesystem::path artifacts = std::filesystem::path(VQ_SOURCE_DIR) / "artifacts";
  std::filesystem::create_directories(artifacts);
  gdk_pixbuf_save(picture, (artifacts / name).c_str(), "png", nullptr, nullptr);
}

class ClusterWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(std::filesystem::exists(kProgram)) << kProgram;
    ASSERT_TRUE(std::filesystem::exists(std::string(VQ_SOURCE_DIR) + "/dist/index.html"))
        << "the interface is not built";
    if (!kPrivateNetworkError.empty())
      std::fprintf(stderr, "no private network (%s): the machine's port %d must be free\n",
                   kPrivateNetworkError.c_str(), kEnginePort);
    ASSERT_TRUE(run_until([] { return !port_open(kEnginePort); }, std::chrono::seconds(20)))
        << "something else holds 127.0.0.1:" << kEnginePort;
    m_env = m_home.environment();
    m_env.insert(m_env.end(), {"QUILLANTHORPE_ROOT=" + m_root.path().string(),
                               "LOCALAPPDATA=" + m_home.path().string() + "/local",
                               "ASAN_OPTIONS=detect_leaks=0"});

    ChildProcess init({"node", kEngine, "init", "--root", m_root.path().string()}, m_env);
    ASSERT_EQ(init.wait(std::chrono::seconds(30)), 0);
    m_serve = std::make_unique<ChildProcess>(
        std::vector<std::string>{"node", kEngine, "serve", "--port", std::to_string(kEnginePort)},
        m_env);
    ASSERT_TRUE(run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(15)));
    ChildProcess seed({"node", std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/seed_cluster.mjs",
                       m_root.path().string(), std::to_string(kEnginePort)},
                      m_env);
    ASSERT_EQ(seed.wait(std::chrono::seconds(60)), 0);
    m_shell = std::make_unique<ChildProcess>(std::vector<std::string>{kProgram}, m_env);
  }

  // Takes pictures of the screen until `done` accepts one or the time is up;
  // gives the last picture.
  template <typename Done>
  Pixbuf picture_when(Done done, std::chrono::seconds timeout = std::chrono::seconds(90)) {
    Pixbuf picture;
    run_until(
        [&] {
          if (!m_shell->running()) return true;
          picture = grab_screen();
          return picture && done(picture.get());
        },
        timeout);
    return picture;
  }

  EnginePortTurn m_turn{!kPrivateNetworkError.empty()};
  TempDir m_root;
  // After the root: the programs that write to both end with the home.
  test_support::DesktopHome m_home;
  std::vector<std::string> m_env;
  std::unique_ptr<ChildProcess> m_serve;
  std::unique_ptr<ChildProcess> m_shell;
};

TEST_F(ClusterWindow, DrawsTheStarsWithWebGL) {
  Pixbuf picture =
      picture_when([](GdkPixbuf* screen) { return star_pixels(screen, map_region(screen)) > 150; });
  ASSERT_TRUE(m_shell->running());
  ASSERT_TRUE(picture);
  const int stars = star_pixels(picture.get(), map_region(picture.get()));
  save_artifact(picture.get(), "cluster-shell-window.png");
  std::cout << "star pixels: " << stars << "\n";
  EXPECT_GT(stars, 150)
      << "the map drew too few star pixels; see artifacts/cluster-shell-window.png";
}

// The user's way to the flat map in the light theme: Shift+T, then Shift+2.
// Its stars are drawn, not only their names, and stay drawn once the map is
// still: WebKitGTK showed the stars for a moment, then the names alone.
TEST_F(ClusterWindow, DrawsTheFlatMapsStarsInTheLightTheme) {
  ASSERT_TRUE(picture_when(
      [](GdkPixbuf* screen) { return star_pixels(screen, map_region(screen)) > 150; }));
  ASSERT_TRUE(press_keys_in(m_shell->pid(), {"Shift+t", "Shift+2"}));

  // The light theme: the sidebar's lower part, under the project list, is light.
  const auto light = [](GdkPixbuf* screen) {
    const int x = window_left(screen);
    const int y = window_top(screen);
    const Region sidebar{x + 10, y + 600, x + 220, y + 800};
    const int area = (sidebar.right - sidebar.left) * (sidebar.bottom - sidebar.top);
    return count_pixels(screen, sidebar, [](int r, int g, int b) {
             return luminance(r, g, b) > 200;
           }) > area * 9 / 10;
  };
  // Still: the light map's count of star pixels the same, within 3 %, in every picture of two
  // seconds.
  using Clock = std::chrono::steady_clock;
  std::deque<std::pair<Clock::time_point, int>> seen;
  const auto still = [&](GdkPixbuf* screen) {
    if (!light(screen)) return false;
    const auto now = Clock::now();
    seen.emplace_back(now, star_pixels(screen, map_region(screen)));
    while (now - seen.front().first > std::chrono::seconds(2)) seen.pop_front();
    const auto [low, high] = std::minmax_element(
        seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return now - seen.front().first > std::chrono::milliseconds(1800) &&
           high->second - low->second <= high->second * 3 / 100;
  };
  Pixbuf picture = picture_when(still);
  ASSERT_TRUE(m_shell->running());
  ASSERT_TRUE(picture);
  save_artifact(picture.get(), "cluster-shell-window-2d-light.png");
  ASSERT_TRUE(light(picture.get())) << "the theme did not turn light";
  const int stars = star_pixels(picture.get(), map_region(picture.get()));
  std::cout << "star pixels in 2D, light: " << stars << "\n";
  EXPECT_GT(stars, 150) << "the flat map shows its names but not its stars; see "
                           "artifacts/cluster-shell-window-2d-light.png";
}

}  // namespace
