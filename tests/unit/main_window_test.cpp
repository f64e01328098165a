#include "src/main/main_window.h"

#include <gtest/gtest.h>

#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/borrowed.h"

namespace velmo_quillanthorpe {
namespace {

// This user's engine on the port.
const auto kSystem = std::make_shared<platform::FakeSystem>();

TEST(MainWindow, IsBuiltWithItsSettings) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/#token=t", kSystem));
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

// The window shows only the app's page; an outside address goes to the
// browser when the user asked for it, and a page's own export is saved.
TEST(MainWindow, ShowsOnlyTheAppsPage) {
  using platform::NavigationVerdict;
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/", kSystem));
  const auto& policy = app.windows_made.front().navigation_policy;
  ASSERT_TRUE(policy);
  constexpr auto Allow = NavigationVerdict::Allow;
  constexpr auto Refuse = NavigationVerdict::Refuse;
  constexpr auto Download = NavigationVerdict::Download;
  struct Case {
    const char* url;
    NavigationVerdict clicked;  // and whether a click hands it to the opener
    bool opened;
  } cases[] = {
      {"http://127.0.0.1:47821/app/", Allow, false},
      {"http://127.0.0.1:47821/app/#token=t", Allow, false},
      {"http://127.0.0.1:47821/app/?from=tray#/board/x", Allow, false},
      // Every other address of the engine would replace the app.
      {"http://127.0.0.1:47821/v1/projects", Refuse, false},
      {"http://127.0.0.1:47821/v1/export.csv?x=1", Refuse, false},
      {"http://127.0.0.1:47821/app/PLAN.md", Refuse, false},
      {"http://127.0.0.1:47821/app/notes/PLAN.md#top", Refuse, false},
      {"http://127.0.0.1:47821/app", Refuse, false},
      {"http://127.0.0.1:47821/", Refuse, false},
      {"https://example.com/docs", Refuse, true},
      {"http://evil.example/app/", Refuse, true},
      {"HTTP://example.com/", Refuse, true},
      {"mailto:someone@example.com", Refuse, true},
      {"tel:+441234", Refuse, true},
      {"http://localhost:47821/app/", Refuse, true},
      {"http://127.0.0.1:47822/app/", Refuse, true},
      {"https://127.0.0.1:47821/app/", Refuse, true},
      {"http://127.0.0.1:47821@evil.example/", Refuse, true},
      {"file:///etc/passwd", Refuse, false},
      {"javascript:alert(1)", Refuse, false},
      {"data:text/html,hi", Refuse, false},
      {"about:blank", Refuse, false},
      {"blob:http://127.0.0.1:47821/5c1e0f9a-2d4b-4c55-9e0e-1b2a3c4d5e6f", Download, false},
      {"blob:https://evil.example/5c1e0f9a", Refuse, false},
      {"blob:null/5c1e0f9a", Refuse, false},
      {"", Refuse, false},
  };
  for (const auto& c : cases) {
    app.urls_opened.clear();
    EXPECT_EQ(policy({.url = c.url, .user_gesture = true}), c.clicked) << c.url;
    EXPECT_EQ(app.urls_opened,
              c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << c.url;

    // A script, a refresh or a redirect gets the same verdict and never the opener.
    app.urls_opened.clear();
    EXPECT_EQ(policy({.url = c.url, .user_gesture = false}), c.clicked) << c.url;
    EXPECT_TRUE(app.urls_opened.empty()) << c.url;
  }
}

TEST(MainWindow, RefusesToOpenTheAppInANewWindow) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/", kSystem));
  const auto& policy = app.windows_made.front().navigation_policy;
  EXPECT_EQ(
      policy({.url = "http://127.0.0.1:47821/app/", .user_gesture = true, .new_window = true}),
      platform::NavigationVerdict::Refuse);
  EXPECT_EQ(policy({.url = "https://example.com/", .user_gesture = true, .new_window = true}),
            platform::NavigationVerdict::Refuse);
  EXPECT_EQ(app.urls_opened, std::vector<std::string>{"https://example.com/"});
}

// The engine stopped and another user's program took its port: none of its
// pages load in the window (a reload included), and the user is told, once
// while the box is open.
TEST(MainWindow, NeverLoadsThePagesOfAnotherUsersListener) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  platform::FakeSystem system;
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/", borrowed(system)));
  const auto& policy = app.windows_made.front().navigation_policy;
  const auto allow = [&](const char* url) {
    return policy({.url = url, .user_gesture = true}) != platform::NavigationVerdict::Refuse;
  };
  EXPECT_TRUE(allow("http://127.0.0.1:47821/app/"));

  system.on_listener_owner = [](std::uint16_t) { return platform::ListenerOwner::OtherUser; };
  for (const char* url : {"http://127.0.0.1:47821/app/", "http://127.0.0.1:47821/app/#/board/x",
                          "blob:http://127.0.0.1:47821/5c1e0f9a-2d4b-4c55-9e0e-1b2a3c4d5e6f"})
    EXPECT_FALSE(allow(url)) << url;
  EXPECT_TRUE(app.urls_opened.empty());
  app.run_tasks();
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
  EXPECT_EQ(app.dialogs_shown[0].parent_window, "main");
  EXPECT_EQ(app.dialogs_shown[0].text,
            "Another program is using the Quillanthorpe engine's port 47821, and it runs for "
            "another user of this PC. Velmo Quillanthorpe does not show that program's pages or "
            "give it your access token.\n\nClose that program, or ask the user who started it "
            "to, then open Velmo Quillanthorpe again.");
  // Once that box is closed, the next refusal tells again.
  EXPECT_FALSE(allow("http://127.0.0.1:47821/app/"));
  app.run_tasks();
  EXPECT_EQ(app.dialogs_shown.size(), 2u);

  // A listener the system cannot place keeps the window working, without the token.
  system.on_listener_owner = [](std::uint16_t) { return platform::ListenerOwner::Unknown; };
  EXPECT_TRUE(allow("http://127.0.0.1:47821/app/"));
}

TEST(MainWindow, CreationErrorIsReturned) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  app.script.window_error = platform::fail(platform::Error::Code::Internal, "no display");
  auto built = build_main_window(app, "http://127.0.0.1:47821/app/", kSystem);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "no display");
}

TEST(ShowMainWindow, UnminimisesShowsAndFocusesInOrder) {
  platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
  show_main_window(app);  // no window yet: nothing happens
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/", kSystem));
  show_main_window(app);
  EXPECT_EQ(app.fake_window("main")->calls,
            (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

}  // namespace
}  // namespace velmo_quillanthorpe
