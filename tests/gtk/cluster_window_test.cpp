// The cluster map in the program's own window: the engine stand-in with a
// few projects on the engine's port, the built interface, and WebKitGTK's
// WebGL drawing the stars. The window's picture goes to artifacts/.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "gtk/support/child_process.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/engine_port.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/private_network.h"
#include "tests/unit/support/temp_dir.h"

namespace {

using test_support::ChildProcess;
using test_support::EnginePortTurn;
using test_support::kEnginePort;
using test_support::port_open;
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

// Pixels of a star's colour: bright and clearly tinted. The map's dark
// gradient, white text and grey cards are none.
struct Region {
  int left, top, right, bottom;
};

// The map's open part in screen pixels: the window (1440 × 900, centred on
// the screen) right of the sidebar and the cards, above the agent bar.
Region map_region(GdkPixbuf* screen) {
  const int x = (gdk_pixbuf_get_width(screen) - 1440) / 2;
  const int y = (gdk_pixbuf_get_height(screen) - 900) / 2;
  return {x + 232 + 320, y + 270, x + 1440, y + 900 - 80};
}

int star_pixels(GdkPixbuf* pixbuf, Region region) {
  auto [left, top, right, bottom] = region;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  right = std::min(right, gdk_pixbuf_get_width(pixbuf));
  bottom = std::min(bottom, gdk_pixbuf_get_height(pixbuf));
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const guchar* p = data + y * stride + x * channels;
      const int high = std::max({p[0], p[1], p[2]});
      const int low = std::min({p[0], p[1], p[2]});
      if (high > 140 && high - low > 70) ++count;
    }
  }
  return count;
}

TEST(ClusterWindow, DrawsTheStarsWithWebGL) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  ASSERT_TRUE(std::filesystem::exists(kProgram)) << kProgram;
  ASSERT_TRUE(std::filesystem::exists(std::string(VQ_SOURCE_DIR) + "/dist/index.html"))
      << "the interface is not built";
  if (!kPrivateNetworkError.empty())
    std::fprintf(stderr, "no private network (%s): the machine's port %d must be free\n",
                 kPrivateNetworkError.c_str(), kEnginePort);
  EnginePortTurn turn(!kPrivateNetworkError.empty());
  ASSERT_TRUE(run_until([] { return !port_open(kEnginePort); }, std::chrono::seconds(20)))
      << "something else holds 127.0.0.1:" << kEnginePort;
  TempDir root;
  // After the root: the programs that write to both end with the home.
  test_support::DesktopHome home;
  std::vector<std::string> env = home.environment();
  env.insert(env.end(),
             {"QUILLANTHORPE_ROOT=" + root.path().string(),
              "LOCALAPPDATA=" + home.path().string() + "/local", "ASAN_OPTIONS=detect_leaks=0"});

  ChildProcess init({"node", kEngine, "init", "--root", root.path().string()}, env);
  ASSERT_EQ(init.wait(std::chrono::seconds(30)), 0);
  ChildProcess serve({"node", kEngine, "serve", "--port", std::to_string(kEnginePort)}, env);
  ASSERT_TRUE(run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(15)));
  ChildProcess seed({"node", std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/seed_cluster.mjs",
                     root.path().string(), std::to_string(kEnginePort)},
                    env);
  ASSERT_EQ(seed.wait(std::chrono::seconds(60)), 0);

  ChildProcess shell({kProgram}, env);
  int stars = 0;
  Pixbuf picture;
  run_until(
      [&] {
        if (!shell.running()) return true;
        picture = grab_screen();
        stars = picture ? star_pixels(picture.get(), map_region(picture.get())) : 0;
        return stars > 150;
      },
      std::chrono::seconds(90));
  ASSERT_TRUE(shell.running());
  // The layout settles and frames the home system: take the picture after that.
  run_until([] { return false; }, std::chrono::seconds(6));
  picture = grab_screen();
  ASSERT_TRUE(picture);
  stars = star_pixels(picture.get(), map_region(picture.get()));
  const std::filesystem::path artifacts = std::filesystem::path(VQ_SOURCE_DIR) / "artifacts";
  std::filesystem::create_directories(artifacts);
  gdk_pixbuf_save(picture.get(), (artifacts / "cluster-shell-window.png").c_str(), "png", nullptr,
                  nullptr);
  std::cout << "star pixels: " << stars << "\n";
  EXPECT_GT(stars, 150)
      << "the map drew too few star pixels; see artifacts/cluster-shell-window.png";
}

}  // namespace
