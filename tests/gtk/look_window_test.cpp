// The interface's look in the program's own window, where WebKitGTK draws it:
// the controls that the engine's theme would draw in its own colours (a
// select, a two-way switch, the plan's check boxes) in the dark page, and the
// smallest window, 960 × 600. A driver script shows each page and writes
// where its parts are; the test reads the screen there. The pictures go to
// artifacts/look-*.png.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "gtk/support/child_process.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/driven_interface.h"
#include "gtk/support/engine_port.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/private_network.h"
#include "gtk/support/x_windows.h"
#include "tests/unit/support/temp_dir.h"

namespace {

using nlohmann::json;
using test_support::ChildProcess;
using test_support::EnginePortTurn;
using test_support::kEnginePort;
using test_support::port_open;
using test_support::run_until;

const std::string kProgram = std::string(VQ_BINARY_DIR) + "/velmo-quillanthorpe";

// The engine's port is fixed, so this test runs, with every program it
// starts, in a network of its own. Done before main, while this process has one thread.
const std::string kPrivateNetworkError = test_support::enter_private_network();

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int luminance() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// A rectangle of the page, in the page's pixels, as the driver measured it.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  static Box of(const json& rect) {
    return {rect.at("x").get<int>(), rect.at("y").get<int>(), rect.at("w").get<int>(),
            rect.at("h").get<int>()};
  }
  Box inset(int by) const { return {x + by, y + by, w - 2 * by, h - 2 * by}; }
};

// The window's picture, read off the screen.
class WindowPicture {
 public:
  explicit WindowPicture(const test_support::WindowFrame& frame) {
    GdkWindow* root = gdk_get_default_root_window();
    m_pixbuf.reset(gdk_pixbuf_get_from_window(root, frame.x, frame.y, frame.width, frame.height));
  }
  explicit operator bool() const { return m_pixbuf != nullptr; }

  void save(const std::string& name) const {
    const std::filesystem::path artifacts = std::filesystem::path(VQ_SOURCE_DIR) / "artifacts";
    std::filesystem::create_directories(artifacts);
    gdk_pixbuf_save(m_pixbuf.get(), (artifacts / ("look-" + name + ".png")).c_str(), "png", nullptr,
                    nullptr);
  }

  std::vector<Rgb> pixels(const Box& box) const {
    std::vector<Rgb> found;
    const int channels = gdk_pixbuf_get_n_channels(m_pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(m_pixbuf.get());
    const guchar* data = gdk_pixbuf_read_pixels(m_pixbuf.get());
    const int right = std::min(box.x + box.w, gdk_pixbuf_get_width(m_pixbuf.get()));
    const int bottom = std::min(box.y + box.h, gdk_pixbuf_get_height(m_pixbuf.get()));
    for (int y = std::max(box.y, 0); y < bottom; ++y)
      for (int x = std::max(box.x, 0); x < right; ++x) {
        const guchar* p = data + y * stride + x * channels;
        found.push_back({p[0], p[1], p[2]});
      }
    return found;
  }

  // The middle colour of a box, channel by channel: text and borders in it do not move it.
  Rgb median(const Box& box) const {
    std::vector<Rgb> all = pixels(box);
    if (all.empty()) return {};
    auto middle = [&](int Rgb::*channel) {
      std::vector<int> values;
      for (const Rgb& pixel : all) values.push_back(pixel.*channel);
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      return values[values.size() / 2];
    };
    return {middle(&Rgb::r), middle(&Rgb::g), middle(&Rgb::b)};
  }

  double share(const Box& box, const std::function<bool(const Rgb&)>& holds) const {
    const std::vector<Rgb> all = pixels(box);
    if (all.empty()) return 0;
    return static_cast<double>(std::count_if(all.begin(), all.end(), holds)) / all.size();
  }

 private:
  Pixbuf m_pixbuf;
};

// The dark theme's highlight, #9db4ff, allowing for the edges' blending.
bool highlight(const Rgb& pixel) {
  return pixel.b > 200 && pixel.r > 110 && pixel.r < 200 && pixel.g > 130 && pixel.g < 220;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class LookWindow : public testing::Test {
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
    m_serve =
        test_support::serve_interface_driven_by(m_root.path(), m_home.path(), "look_driver.js");
    ASSERT_TRUE(m_serve) << "the engine did not serve the interface";
    std::vector<std::string> environment = m_home.environment();
    environment.insert(environment.end(),
                       {"QUILLANTHORPE_ROOT=" + m_root.path().string(),
                        "LOCALAPPDATA=" + m_home.path().string() + "/local",
                        // The window's look is under test, not the desktop
                        // libraries' caches at exit, nor WebKit's own faults.
                        "ASAN_OPTIONS=detect_leaks=0",
                        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=" +
                            std::string(VQ_SOURCE_DIR) + "/tests/gtk/ubsan_suppressions.txt"});
    m_shell = std::make_unique<ChildProcess>(std::vector<std::string>{kProgram}, environment);
  }

  std::filesystem::path note(const std::string& name) const {
    return m_root.path() / "projects" / "look_check" / "notes" / ("look-" + name + ".md");
  }

  // The driver's report of a page it shows, once the page is on screen.
  json report(const std::string& name) {
    json found;
    run_until(
        [&] {
          const std::string text = read_file(note(name));
          const std::size_t start = text.find('{');
          if (start != std::string::npos) found = json::parse(text.substr(start), nullptr, false);
          return found.is_object() || !m_shell->running();
        },
        std::chrono::seconds(120));
    return found;
  }

  // Tells the driver that the picture is taken, so it may show the next page.
  void taken(const std::string& name) { std::ofstream(note(name + "-taken")) << "# taken\n"; }

  WindowPicture picture(const std::string& name) {
    const auto frame = test_support::window_frame_of(m_shell->pid());
    if (!frame) return WindowPicture({});
    m_frame = *frame;
    WindowPicture shot(*frame);
    if (shot) shot.save(name);
    return shot;
  }

  EnginePortTurn m_turn{!kPrivateNetworkError.empty()};
  TempDir m_root;
  test_support::DesktopHome m_home;
  std::unique_ptr<ChildProcess> m_serve;
  std::unique_ptr<ChildProcess> m_shell;
  test_support::WindowFrame m_frame;
};

TEST_F(LookWindow, DrawsNativeControlsInThePageColoursAndFitsTheSmallestWindow) {
  // A select is a field of the dark page, not the engine theme's grey button.
  json page = report("select");
  ASSERT_TRUE(page.is_object()) << "the driver showed no page";
  {
    WindowPicture shot = picture("select");
    ASSERT_TRUE(shot);
    const Rgb inside = shot.median(Box::of(page["select"]).inset(3));
    EXPECT_LT(inside.luminance(), 25) << "the select is not the page's dark field: " << inside.r
                                      << "," << inside.g << "," << inside.b;
  }
  taken("select");

  // The chosen half of a two-way switch stands out from the other half.
  page = report("switch");
  ASSERT_TRUE(page.is_object());
  {
    WindowPicture shot = picture("switch");
    ASSERT_TRUE(shot);
    const Rgb pressed = shot.median(Box::of(page["pressed"]).inset(3));
    const Rgb other = shot.median(Box::of(page["other"]).inset(3));
    EXPECT_GE(pressed.luminance() - other.luminance(), 25)
        << "pressed " << pressed.luminance() << ", other " << other.luminance();
  }
  taken("switch");

  // The plan's boxes are drawn in the highlight colour, with no bullet beside them.
  page = report("checkboxes");
  ASSERT_TRUE(page.is_object());
  {
    WindowPicture shot = picture("checkboxes");
    ASSERT_TRUE(shot);
    const Box checked = Box::of(page["checked"]);
    const Box open = Box::of(page["open"]);
    EXPECT_GT(shot.share(checked, highlight), 0.35);
    EXPECT_GT(shot.share(open, highlight), 0.15);
    const Box left_of_box = {open.x - 22, open.y + open.h / 2 - 4, 20, 8};
    EXPECT_LT(shot.share(left_of_box, [](const Rgb& pixel) { return pixel.luminance() > 110; }),
              0.01)
        << "something is drawn left of the box: a bullet";
  }
  taken("checkboxes");

  // The smallest window the program allows.
  ASSERT_TRUE(report("ready-for-small").is_object());
  ASSERT_GT(test_support::resize_windows_of(m_shell->pid(), 960, 600), 0);
  taken("ready-for-small");

  page = report("small-sidebar");
  ASSERT_TRUE(page.is_object()) << "the page never saw a window of 960 × 600";
  picture("small-sidebar");
  EXPECT_EQ(m_frame.width, 960);
  EXPECT_EQ(page["cut"], json::array()) << "sidebar labels cut short";
  EXPECT_EQ(page["outOfView"], json::array()) << "sidebar foot below the window's edge";
  taken("small-sidebar");

  page = report("small-onboarding");
  ASSERT_TRUE(page.is_object());
  picture("small-onboarding");
  for (const json& lines : page["titleLines"]) EXPECT_LE(lines.get<int>(), 2) << page.dump();
  EXPECT_GE(Box::of(page["heading"]).y, 0) << "the heading is above the window's edge";
  taken("small-onboarding");
}

}  // namespace
