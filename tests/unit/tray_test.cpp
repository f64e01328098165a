/*
 * Checks the tray menu and the pause marker on disk against a fake application and a temporary
 * root folder. The fixture's build puts the root into the application's state and makes the tray;
 * tests then choose items by id and look at the item texts, the marker file and what the fake
 * recorded. The marker is the shared state: the pause item's text follows whether it is there,
 * whoever wrote it. Other tests leave out one needed piece of state and expect either no effect or
 * the end of the process.
 */
#include "src/main/tray.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "src/main/capture_pause.h"
#include "src/main/data_root.h"
#include "src/main/main_window.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

// build_tray ends the process when the context has no default icon, so tests that build a tray
// start from this one-pixel image.
platform::AppContext context_with_icon() {
  platform::AppContext context;
  context.default_window_icon = platform::RgbaImage{1, 1, {1, 2, 3, 4}};
  return context;
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct TrayFixture : testing::Test {
  TempDir root;
  platform::FakeApp app{platform::AppSpec{}, context_with_icon()};

  void build() {
    // Choosing the pause item needs RootState in the application's state; without it
    // toggle_capture_pause ends the process.
    app.manage(RootState{root.path()});
    // A failed ASSERT leaves this helper but not the test that called it, so the test body still
    // runs on.
    ASSERT_TRUE(build_tray(app, root.path()));
  }
  std::string text(std::string_view id) { return app.fake_menu_item(id)->text(); }
  void select(std::string id) { app.select_menu_item("main", std::move(id)); }
};

TEST_F(TrayFixture, BuildsTheMenuInOrder) {
  build();
  platform::FakeTray* tray = app.fake_tray("main");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->tooltip(), "Velmo Quillanthorpe");
  ASSERT_TRUE(tray->options().icon);
  EXPECT_EQ(tray->options().icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  std::vector<std::string> ids, texts;
  std::vector<platform::Enabled> enabled;
  for (const auto& item : tray->options().menu->items()) {
    auto* fake = static_cast<platform::FakeMenuItem*>(item.get());
    ids.push_back(fake->id());
    texts.push_back(fake->text());
    enabled.push_back(fake->enabled());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"status", "show", "pause", "quit"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"No AI is working", "Open Velmo Quillanthorpe",
                                             "Pause capture", "Quit"}));
  using platform::Enabled;
  // The status line only shows text, so it is the one item that is not enabled.
  EXPECT_EQ(enabled, (std::vector{Enabled::No, Enabled::Yes, Enabled::Yes, Enabled::Yes}));
  // build_tray leaves the items in the application's state, where toggle_capture_pause later needs
  // them.
  const TrayItems* items = app.try_state<TrayItems>();
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->status->id(), "status");
  EXPECT_EQ(items->pause->id(), "pause");
}

TEST_F(TrayFixture, StartsWithResumeWhenTheMarkerIsThere) {
  std::filesystem::create_directories(root.path() / ".quillanthorpe");
  // The text is no pause record, yet it counts: the marker pauses by being there.
  std::ofstream(capture_paused_path(root.path())) << "anything";
  build();
  EXPECT_EQ(text("pause"), "Resume capture");
}

TEST_F(TrayFixture, BuilderErrorsEndTheBuild) {
  // The fake hands this error to the tray builder, which must pass it on unchanged and leave no
  // tray behind.
  app.script.menu_error = platform::fail(platform::Error::Code::Internal, "no menu");
  auto built = build_tray(app, root.path());
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "no menu");
  EXPECT_EQ(app.fake_tray("main"), nullptr);
}

TEST(TrayTexts, FollowTheAgentList) {
  struct Case {
    std::vector<std::string> agents;
    std::string status;
    std::string tooltip;
  };
  // Names are joined with a comma and a space just as they come: an empty name leaves its
  // separator, as in ", x", and a repeated name is neither dropped nor sorted.
  const Case cases[] = {
      {{}, "No AI is working", "Velmo Quillanthorpe"},
      {{"a", "b"}, "Working: a, b", "Velmo Quillanthorpe: a, b working"},
      {{"", "x"}, "Working: , x", "Velmo Quillanthorpe: , x working"},
      {{"b", "a", "b"}, "Working: b, a, b", "Velmo Quillanthorpe: b, a, b working"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tray_status_text(c.agents), c.status);
    EXPECT_EQ(tray_tooltip_text(c.agents), c.tooltip);
  }
}

TEST_F(TrayFixture, ActivitySetsStatusAndTooltipOnly) {
  build();
  set_tray_activity(app, {"claude", "codex"});
  EXPECT_EQ(text("status"), "Working: claude, codex");
  EXPECT_EQ(app.fake_tray("main")->tooltip(), "Velmo Quillanthorpe: claude, codex working");
  EXPECT_EQ(text("pause"), "Pause capture");
  // An empty list brings back the idle texts, the same ones the tray starts with.
  set_tray_activity(app, {});
  EXPECT_EQ(text("status"), "No AI is working");
  EXPECT_EQ(app.fake_tray("main")->tooltip(), "Velmo Quillanthorpe");
}

TEST(TrayActivity, WithoutTrayOrItemsDoesNothing) {
  platform::FakeApp app{platform::AppSpec{}, context_with_icon()};
  // Unlike toggling the pause, which ends the process without its state, an activity report with
  // no tray must simply return.
  set_tray_activity(app, {"a"});
  EXPECT_EQ(app.fake_tray("main"), nullptr);
}

TEST_F(TrayFixture, PauseWritesTheMarkerAndResumeRemovesIt) {
  build();
  // The test makes no folder for the marker, so pausing has to work from an empty root.
  select("pause");
  EXPECT_EQ(file_bytes(capture_paused_path(root.path())), "{\"until\":null}\n");
  // Fourteen characters of JSON and one line feed; the size also shows that nothing follows the
  // text.
  EXPECT_EQ(std::filesystem::file_size(capture_paused_path(root.path())), 15u);
  EXPECT_EQ(text("pause"), "Resume capture");
  select("pause");
  EXPECT_FALSE(std::filesystem::exists(capture_paused_path(root.path())));
  EXPECT_EQ(text("pause"), "Pause capture");
}

// The page pauses and resumes through the engine, which writes and removes
// the marker: the item follows, and choosing it always does what it says.
TEST_F(TrayFixture, TheItemFollowsTheMarkerWhoeverChangesIt) {
  build();
  const std::filesystem::path marker = capture_paused_path(root.path());
  std::filesystem::create_directories(marker.parent_path());
  // Written as another program would, with an end time where the item's own marker has null.
  std::ofstream(marker) << R"({"until":"2030-01-01T00:00:00.000Z"})";
  // The test reports the change itself; on the report the item takes its text from the marker's
  // state.
  app.path_changed(marker);
  EXPECT_EQ(text("pause"), "Resume capture");
  select("pause");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(text("pause"), "Pause capture");

  // Now the other way round: the item makes the marker and something else removes it.
  select("pause");
  EXPECT_EQ(text("pause"), "Resume capture");
  std::filesystem::remove(marker);
  app.path_changed(marker);
  EXPECT_EQ(text("pause"), "Pause capture");
}

// When the marker cannot be changed the item keeps telling the truth.
TEST_F(TrayFixture, AFolderInTheMarkersPlaceStaysAndCaptureStaysPaused) {
  // A folder at the marker's path exists just as a file would, so capture counts as paused from
  // the start.
  std::filesystem::create_directories(capture_paused_path(root.path()));
  build();
  EXPECT_EQ(text("pause"), "Resume capture");
  select("pause");
  EXPECT_TRUE(std::filesystem::is_directory(capture_paused_path(root.path())));
  EXPECT_TRUE(is_capture_paused(root.path()));
  // The text comes from what is on disk after the attempt, not from flipping the old text, so a
  // failed resume still offers to resume.
  EXPECT_EQ(text("pause"), "Resume capture");
}

TEST_F(TrayFixture, AReadOnlyRootKeepsOfferingThePause) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  build();
  // Without write permission nothing can be created below the root. TempDir's destructor gives the
  // owner's permissions back before it removes the folder.
  ASSERT_EQ(chmod(root.path().c_str(), 0500), 0);
  select("pause");
  EXPECT_FALSE(is_capture_paused(root.path()));
  EXPECT_EQ(text("pause"), "Pause capture");
}

TEST_F(TrayFixture, ARootThatIsAFileKeepsOfferingThePause) {
  // Works for the superuser too: nothing can be made below a plain file.
  const std::filesystem::path file_root = root.path() / "plain-file";
  std::ofstream(file_root) << "x";
  platform::FakeApp other{platform::AppSpec{}, context_with_icon()};
  // This application has its own state and root; the fixture's app gets no tray here.
  other.manage(RootState{file_root});
  ASSERT_TRUE(build_tray(other, file_root));
  other.select_menu_item("main", "pause");
  EXPECT_FALSE(is_capture_paused(file_root));
  EXPECT_EQ(other.fake_menu_item("pause")->text(), "Pause capture");
}

TEST_F(TrayFixture, QuitAsksForExitCodeZeroAndShowBringsMainForward) {
  build();
  // The main window has to exist before "show" is chosen, or there would be no window whose calls
  // could be compared.
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/",
                                std::make_shared<platform::FakeSystem>()));
  select("show");
  // The order counts too: the window is restored, then shown, and gets the focus last.
  EXPECT_EQ(app.fake_window("main")->calls,
            (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  select("quit");
  // The fake records the exit request instead of ending the process, so the test can go on and
  // read the code.
  EXPECT_EQ(app.exit_codes, std::vector<int>{0});
}

TEST_F(TrayFixture, UnknownIdsAndNearMissesDoNothing) {
  build();
  ASSERT_TRUE(build_main_window(app, "http://127.0.0.1:47821/app/",
                                std::make_shared<platform::FakeSystem>()));
  // Ids match whole and by case, so a trailing space or a missing letter makes another id.
  // "status" is a real item, but choosing it has no effect.
  for (const char* id : {"Quit", "quit ", "pause2", "paus", "", "status"}) select(id);
  EXPECT_TRUE(app.exit_codes.empty());
  EXPECT_TRUE(app.fake_window("main")->calls.empty());
  EXPECT_FALSE(is_capture_paused(root.path()));
}

TEST(IsCapturePaused, FollowsLinks) {
  TempDir root;
  std::filesystem::create_directories(root.path() / ".quillanthorpe");
  const std::filesystem::path marker = capture_paused_path(root.path());
  // The link is there but its target is not, so this does not count as a pause; once the target
  // exists, even empty, it does.
  std::filesystem::create_symlink(root.path() / "missing", marker);
  EXPECT_FALSE(is_capture_paused(root.path()));
  std::ofstream(root.path() / "missing") << "";
  EXPECT_TRUE(is_capture_paused(root.path()));
}

TEST(TrayFatalStops, NameTheMissingType) {
  TempDir root;
  // EXPECT_EXIT runs each of these in a child process, so the exit with code 101 does not end the
  // test program.
  const auto pause_without_root = [] {
    platform::FakeApp app{platform::AppSpec{}, context_with_icon()};
    toggle_capture_pause(app);
  };
  const auto pause_without_items = [&] {
    platform::FakeApp app{platform::AppSpec{}, context_with_icon()};
    // With the root in place the stop can only come from the missing tray items.
    app.manage(RootState{root.path()});
    toggle_capture_pause(app);
  };
  const auto tray_without_icon = [&] {
    platform::FakeApp app{platform::AppSpec{}, platform::AppContext{}};
    (void)build_tray(app, root.path());
  };
  EXPECT_EXIT(pause_without_root(), testing::ExitedWithCode(101), "velmo_quillanthorpe::RootState");
  EXPECT_EXIT(pause_without_items(), testing::ExitedWithCode(101),
              "velmo_quillanthorpe::TrayItems");
  // Anchored at both ends: the whole error output is this word and a line feed.
  EXPECT_EXIT(tray_without_icon(), testing::ExitedWithCode(101), "^icon\n$");
}

}  // namespace
}  // namespace velmo_quillanthorpe
