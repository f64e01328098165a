#include "src/platform/gtk/app.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "gtk/support/dialog_answerer.h"
#include "gtk/support/gtk_loop.h"
#include "src/platform/gtk/web_window.h"
#include "unit/support/temp_dir.h"

namespace platform {
namespace {

using test_support::answer_dialogs;
using test_support::run_until;
using test_support::SeenDialog;

// The message dialog that is showing, if any.
GtkWindow* showing_dialog() {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at; at = at->next) {
    if (GTK_IS_MESSAGE_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data)))
      found = GTK_WINDOW(at->data);
  }
  g_list_free(windows);
  return found;
}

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

// Runs `step` from the main loop every 50 ms, nested loops included, until
// it gives false.
void repeat_in_loop(std::function<bool()> step) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      [](gpointer data) -> gboolean {
        return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      new std::function<bool()>(std::move(step)),
      [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
}

// A box asked for from a worker runs on the main thread, whose loop goes on;
// one that belongs to a window stays over it, and can be brought forward.
TEST_F(GtkAppTest, ADialogOfAWindowStaysOverItAndComesForward) {
  auto app = make_app({});
  WindowOptions options;
  options.label = "main";
  options.title = "Dialog parent";
  options.url = "about:blank";
  options.inner_size = {320, 200};
  ASSERT_TRUE(app->create_window(options));
  auto* main = static_cast<GtkWebWindow*>(app->get_window("main").get());

  std::atomic<bool> answered{false};
  DialogAnswer answer = DialogAnswer::Cancel;
  app->spawn([&] {
    MessageDialog box{"Velmo Quillanthorpe", "The engine did not start.", MessageKind::Error, "",
                      ""};
    box.parent_window = "main";
    answer = app->show_message(box);
    answered = true;
  });

  // What the dialog's own loop sees, step by step.
  GtkWindow* parent = nullptr;
  bool modal = false;
  bool task_ran = false;
  bool came_forward = false;
  GtkWidget* other = nullptr;
  int step = 0;
  int waited = 0;
  repeat_in_loop([&] {
    GtkWindow* dialog = showing_dialog();
    if (!dialog) return true;
    switch (step) {
      case 0:
        parent = gtk_window_get_transient_for(dialog);
        modal = gtk_window_get_modal(dialog);
        app->run_on_main_thread([&] { task_ran = true; });
        // Another window takes the focus...
        other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_show(other);
        step = 1;
        return true;
      case 1:
        if (!gtk_window_is_active(GTK_WINDOW(other))) {
          gtk_window_present(GTK_WINDOW(other));
          return true;
        }
        // ...and bringing the dialogs forward gives it back.
        app->bring_dialogs_forward();
        step = 2;
        waited = 0;
        return true;
      default:
        if (!gtk_window_is_active(dialog)) {
          // Another test's window may have taken the focus meanwhile: again.
          if (++waited == 20) step = 1;
          return true;
        }
        came_forward = true;
        gtk_widget_destroy(other);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return false;
    }
  });
  ASSERT_TRUE(run_until([&] { return answered.load(); }));
  EXPECT_EQ(answer, DialogAnswer::Ok);
  EXPECT_EQ(parent, main->gtk_window());
  EXPECT_TRUE(modal);
  EXPECT_TRUE(task_ran) << "the main loop stood still while the box was open";
  EXPECT_TRUE(came_forward);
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
