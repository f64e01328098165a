#include "src/platform/gtk/app.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <thread>

#include "gtk/support/dialog_answerer.h"
#include "gtk/support/gtk_loop.h"
#include "unit/support/temp_dir.h"

namespace platform {
namespace {

using test_support::answer_dialogs;
using test_support::run_until;
using test_support::SeenDialog;

class GtkAppTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }

  static std::unique_ptr<GtkApp> make_app(SetupHook setup) {
    AppSpec spec;
    spec.setup = std::move(setup);
    return std::make_unique<GtkApp>(std::move(spec), AppContext{}, std::vector<std::string>{},
                                    nullptr);
  }
};

TEST_F(GtkAppTest, SetupRunsOnceInTheLoopAndExitEndsItWithTheCode) {
  int setups = 0;
  bool setup_in_loop = false;
  std::thread::id worker;
  bool answered_on_main = false;
  std::unique_ptr<GtkApp> app;
  app = make_app([&](App& running) -> Result<void> {
    ++setups;
    setup_in_loop = gtk_main_level() == 1 && app->on_main_thread();
    // A task on the run time hops back to the main thread, which asks to end.
    running.spawn([&] {
      worker = std::this_thread::get_id();
      running.run_on_main_thread([&] {
        answered_on_main = app->on_main_thread();
        running.exit(7);
        running.exit(0);  // the first code asked for stands
      });
    });
    return {};
  });
  EXPECT_EQ(app->run_loop(), 7);
  EXPECT_EQ(setups, 1);
  EXPECT_TRUE(setup_in_loop);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_TRUE(answered_on_main);
}

TEST_F(GtkAppTest, AFailedSetupIsAFatalStop) {
  auto app = make_app([](App&) -> Result<void> {
    return fail(Error::Code::Internal, "the tray could not be built");
  });
  EXPECT_EXIT(app->run_loop(), testing::ExitedWithCode(101),
              "Failed to setup app: the tray could not be built");
}

TEST_F(GtkAppTest, MessageDialogsBlockAndGiveTheButtonChosen) {
  auto app = make_app({});
  MessageDialog warning{"Needs Git", "Install it?", MessageKind::Warning, "Open download page",
                        "Close"};
  std::vector<SeenDialog> seen;
  // The second is closed without a button.
  answer_dialogs({GTK_RESPONSE_OK, GTK_RESPONSE_DELETE_EVENT, GTK_RESPONSE_OK}, seen);
  EXPECT_EQ(app->show_message(warning), DialogAnswer::Ok);
  EXPECT_EQ(app->show_message(warning), DialogAnswer::Cancel);
  EXPECT_EQ(app->show_message({"Velmo Quillanthorpe", "Missing files", MessageKind::Error, "", ""}),
            DialogAnswer::Ok);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].title, "Needs Git");
  EXPECT_EQ(seen[0].text, "Install it?");
  EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Close", "Open download page"}));
  EXPECT_EQ(seen[2].buttons.size(), 1u);  // the error box has its one OK button
}

// The watch sees the marker come, by a rename into place, and go, though its
// folder was made only after the watch began; on the main thread.
TEST_F(GtkAppTest, AWatchSeesAnEntryComeAndGoOnTheMainThread) {
  auto app = make_app({});
  TempDir root;
  const std::filesystem::path marker = root.path() / ".later" / "capture_paused.json";
  int changes = 0;
  bool on_main = true;
  auto watch = app->watch_path(marker, [&] {
    ++changes;
    on_main = on_main && app->on_main_thread();
  });
  ASSERT_TRUE(watch) << watch.error().message;

  std::filesystem::create_directories(marker.parent_path());
  std::ofstream(root.path() / ".later" / "marker.tmp") << "{}";
  std::filesystem::rename(root.path() / ".later" / "marker.tmp", marker);
  // A folder that was missing is looked for every few seconds.
  ASSERT_TRUE(run_until([&] { return changes > 0; }, std::chrono::seconds(20)));
  const int after_coming = changes;
  std::filesystem::remove(marker);
  EXPECT_TRUE(run_until([&] { return changes > after_coming; }, std::chrono::seconds(20)));
  EXPECT_TRUE(on_main);
}

TEST_F(GtkAppTest, RestartStartsTheProgramAgainWithItsArguments) {
  AppSpec spec;
  // Started again with these arguments, this test program runs no test and ends with 0.
  GtkApp app(std::move(spec), AppContext{}, {"gtk_app_test", "--gtest_filter=-*"}, nullptr);
  EXPECT_EXIT(app.restart(), testing::ExitedWithCode(0), "");
}

TEST_F(GtkAppTest, TheResourceFolderIsTheProgramsOwn) {
  auto app = make_app({});
  auto folder = app->resource_dir();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(std::filesystem::exists(*folder / "platform_gtk_app_test"));
}

}  // namespace
}  // namespace platform
