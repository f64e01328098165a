#include "src/main/main_window.h"

#include <gtest/gtest.h>

#include "src/platform/fake/app.h"

namespace velmo_quillanthorpe {
namespace {

TEST(MainWindow, IsBuiltWithItsSettings) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/#token=t"));
  ASSERT_EQ(app.windows_made.size(), 1u);
  const platform::WindowOptions& made = app.windows_made.front();
  EXPECT_EQ(made.label, "main");
  EXPECT_EQ(made.title, "Velmo Quillanthorpe");
  EXPECT_EQ(made.url, "http://127.0.0.1:47821/app/#token=t");
  EXPECT_EQ(made.inner_size.width, 1440);
  EXPECT_EQ(made.inner_size.height, 900);
  EXPECT_EQ(made.min_inner_size.width, 960);
  EXPECT_EQ(made.min_inner_size.height, 600);
  EXPECT_EQ(made.background.red, 5);
  EXPECT_EQ(made.background.green, 5);
  EXPECT_EQ(made.background.blue, 7);
  EXPECT_EQ(made.background.alpha, 255);
  EXPECT_EQ(made.centered, platform::Centered::Yes);
}

// The window stays on the engine's pages; web addresses go to the browser.
TEST(MainWindow, StaysOnTheEnginesPages) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/"));
  const auto& allow = app.windows_made.front().allow_navigation;
  ASSERT_TRUE(allow);
  struct Case {
    const char* url;
    bool allowed;
    bool opened;
  } cases[] = {
      {"http://127.0.0.1:47821/app/#/board/x", true, false},
      {"http://127.0.0.1:47821/v1/export.csv?x=1", true, false},
      {"https://example.com/docs", false, true},
      {"http://evil.example/app/", false, true},
      {"HTTP://example.com/", false, true},
      {"mailto:someone@example.com", false, true},
      {"tel:+441234", false, true},
      {"http://localhost:47821/app/", false, true},
      {"http://127.0.0.1:47822/app/", false, true},
      {"https://127.0.0.1:47821/app/", false, true},
      {"http://127.0.0.1:47821@evil.example/", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"data:text/html,hi", false, false},
      {"about:blank", false, false},
      {"blob:http://127.0.0.1:47821/5c1e0f9a-2d4b-4c55-9e0e-1b2a3c4d5e6f", true, false},
      {"blob:https://evil.example/5c1e0f9a", false, false},
      {"blob:null/5c1e0f9a", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    app.urls_opened.clear();
    EXPECT_EQ(allow(c.url), c.allowed) << c.url;
    EXPECT_EQ(app.urls_opened,
              c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << c.url;
  }
}

TEST(MainWindow, CreationErrorIsReturned) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  app.script.window_error = platform::fail(platform::Error::Code::Internal, "no display");
  auto built = build_main_window(app, "http://127.0.0.1:47821/app/");
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "no display");
}

TEST(ShowMainWindow, UnminimisesShowsAndFocusesInOrder) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  show_main_window(app);  // no window yet: nothing happens
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/"));
  show_main_window(app);
  EXPECT_EQ(app.fake_window("main")->calls,
            (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

}  // namespace
}  // namespace velmo_quillanthorpe
