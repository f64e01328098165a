#include "src/main/run_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "src/main/data_root.h"
#include "src/main/setup_app.h"
#include "src/main/tray.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/borrowed.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using platform::FakeApp;

TEST(AssembleApp, RegistersThePluginsInOrderWithDispatcherAndSetup) {
  platform::Builder builder = assemble_app();
  std::vector<std::string> names;
  for (const auto& plugin : builder.spec().plugins) names.push_back(plugin.name);
  EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "opener", "dialog", "updater",
                                             "process"}));
  EXPECT_TRUE(builder.spec().plugins[0].on_second_instance);
  EXPECT_TRUE(builder.spec().invoke_handler);
  EXPECT_TRUE(builder.spec().setup);
  EXPECT_EQ(builder.spec().invoke_key.size(), 20u);
}

TEST(ContextThread, RunsWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  run_on_context_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(ContextThreadDeathTest, AThrowingBodyEndsTheProgramWith101) {
  EXPECT_EXIT(run_on_context_thread([] { throw std::runtime_error("bad constant"); }),
              testing::ExitedWithCode(101), "the generated context panicked during creation");
}

TEST(RunAppDeathTest, ASecondLaunchEndsWithZero) {
  platform::FakeBackend backend;
  backend.another_instance_running = true;
  EXPECT_EXIT(run_app(backend), testing::ExitedWithCode(0), "");
}

TEST(RunAppDeathTest, ABuildErrorIsAFatalStopNamingIt) {
  platform::FakeBackend backend;
  backend.build_error = platform::fail(platform::Error::Code::Unsupported, "no display here");
  EXPECT_EXIT(run_app(backend), testing::ExitedWithCode(101),
              "^Velmo Quillanthorpe could not start its window: no display here\n$");
}

TEST(OnSecondInstance, BringsMainForwardAndIgnoresTheArguments) {
  FakeApp app({}, {});
  on_second_instance(app, {"--anything"}, "/elsewhere");  // no window yet: nothing happens
  platform::WindowOptions main;
  main.label = "main";
  ASSERT_TRUE(app.create_window(main));
  on_second_instance(app, {"velmo-quillanthorpe", "--open", "x"}, "/tmp");
  EXPECT_EQ(app.fake_window("main")->calls,
            (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  EXPECT_EQ(app.windows_made.size(), 1u);
}

// A second launch while the engine does not answer: the window comes forward
// at once, and the engine step runs again in the background, with its boxes
// over the window.
TEST(OnSecondInstance, StartsAnEngineThatDoesNotAnswerInTheBackground) {
  struct Case {
    const char* name;
    bool answering;                 // the engine answers already
    bool git;                       // git --version succeeds
    std::vector<std::string> runs;  // what was started, by its first arguments
    std::size_t boxes;
  } cases[] = {
      {"answering", true, true, {}, 0},
      {"stopped", false, true, {"--version", "init", "serve"}, 0},
      {"stopped without Git", false, false, {"--version"}, 1},
  };
  for (const auto& c : cases) {
    FakeApp app({}, {});
    app.script.resource_dir = "/opt/vq";
    app.manage(RootState{"/data/root", RootOrigin::Default});
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(app.create_window(main));
    platform::FakeSystem system;
    system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    bool serving = c.answering;
    system.on_probe = [&](std::uint16_t) { return serving; };
    system.on_run_discarding = [&](const auto&) -> platform::Result<int> { return c.git ? 0 : 1; };
    system.on_start_detached = [&](const platform::ProcessCommand&) -> platform::Result<void> {
      serving = true;
      return {};
    };
    answer_second_launch(app, borrowed(system));
    EXPECT_EQ(app.fake_window("main")->calls,
              (std::vector<std::string>{"unminimize", "show", "set_focus"}))
        << c.name;
    EXPECT_TRUE(system.events.empty()) << c.name << ": nothing waits on the main thread";
    app.run_tasks();
    std::vector<std::string> runs;
    for (const auto& command : system.commands)
      runs.push_back(command.args.at(command.program == "git" ? 0 : 1));
    EXPECT_EQ(runs, c.runs) << c.name;
    ASSERT_EQ(app.dialogs_shown.size(), c.boxes) << c.name;
    for (const auto& box : app.dialogs_shown) EXPECT_EQ(box.parent_window, "main") << c.name;
    EXPECT_TRUE(app.exit_codes.empty()) << c.name << ": a running shell goes on";
  }
}

// A launch handed over while start-up still runs, whether inside one of its
// boxes (whose loop delivers it) or while it waits for the engine (it is
// delivered right after): it brings the box forward and starts nothing.
TEST(OnSecondInstance, DuringStartUpOnlyBringsItForward) {
  enum class Arrives { InTheFirstBox, WhileWaiting };
  struct Case {
    const char* name;
    Arrives arrives;
    bool files;                      // the engine files are there
    bool git;                        // git --version succeeds
    int init_exit;                   // init's exit code (the root is a default one)
    bool answers_once_started;       // serve comes up
    std::vector<std::string> runs;   // what start-up started, by its first arguments
    std::vector<std::string> boxes;  // their first words
  } cases[] = {
      {"engine did not start",
       Arrives::InTheFirstBox,
       true,
       true,
       0,
       false,
       {"--version", "init", "serve"},
       {"The Velmo Quillanthorpe engine did not start."}},
      {"engine did not start, while waiting",
       Arrives::WhileWaiting,
       true,
       true,
       0,
       false,
       {"--version", "init", "serve"},
       {"The Velmo Quillanthorpe engine did not start."}},
      {"Git missing",
       Arrives::InTheFirstBox,
       true,
       false,
       0,
       true,
       {"--version"},
       {"Velmo Quillanthorpe keeps the history"}},
      {"engine files missing",
       Arrives::InTheFirstBox,
       false,
       true,
       0,
       true,
       {},
       {"Velmo Quillanthorpe is missing its engine files."}},
      {"folder not set up",
       Arrives::InTheFirstBox,
       true,
       true,
       1,
       true,
       {"--version", "init", "serve"},
       {"Velmo Quillanthorpe could not set up its folder"}},
  };
  for (const auto& c : cases) {
    TempDir home;
    platform::FakeSystem system;
    platform::AppSpec spec;
    spec.plugins.push_back(
        platform::Plugin{"single-instance", "", nullptr, [&](platform::App& running, auto, auto) {
                           answer_second_launch(running, borrowed(system));
                         }});
    platform::AppContext context;
    context.default_window_icon = platform::RgbaImage{1, 1, {0, 0, 0, 255}};
    FakeApp app(std::move(spec), std::move(context));
    app.script.resource_dir = "/opt/vq";
    system.variables["USERPROFILE"] = home.path().string();
    if (c.files)
      system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    bool serving = false;
    system.on_probe = [&](std::uint16_t) { return serving; };
    system.on_run_discarding = [&](const auto&) -> platform::Result<int> { return c.git ? 0 : 1; };
    system.on_run_captured = [&](const auto&) -> platform::Result<platform::CapturedRun> {
      return platform::CapturedRun{c.init_exit, "", "no room"};
    };
    bool handed_over = false;
    system.on_start_detached = [&](const platform::ProcessCommand&) -> platform::Result<void> {
      serving = c.answers_once_started;
      if (c.arrives == Arrives::WhileWaiting && !handed_over) {
        handed_over = true;
        app.run_on_main_thread([&] { app.second_instance({"again"}, "/"); });
      }
      return {};
    };
    app.script.while_dialog_open = [&](const platform::MessageDialog&) {
      if (c.arrives != Arrives::InTheFirstBox || handed_over) return;
      handed_over = true;
      app.second_instance({"again"}, "/");
    };

    ASSERT_TRUE(setup_app(app, borrowed(system))) << c.name;
    app.run_tasks();  // what the loop delivered meanwhile, then start-up's end

    std::vector<std::string> runs;
    for (const auto& command : system.commands)
      runs.push_back(command.args.at(command.program == "git" ? 0 : 1));
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_EQ(app.dialogs_shown.size(), c.boxes.size()) << c.name;
    for (std::size_t i = 0; i < std::min(c.boxes.size(), app.dialogs_shown.size()); ++i) {
      EXPECT_EQ(app.dialogs_shown[i].text.rfind(c.boxes[i], 0), 0u) << c.name;
      EXPECT_EQ(app.dialogs_shown[i].parent_window, "") << c.name << ": no window yet";
    }
    EXPECT_EQ(app.dialogs_brought_forward, 1) << c.name;
  }
}

// A running engine and an explicit root: setup goes straight to the window.
class SetupAppTest : public testing::Test {
 protected:
  static platform::AppContext context_with_icon() {
    platform::AppContext context;
    context.default_window_icon = platform::RgbaImage{1, 1, {0, 0, 0, 255}};
    return context;
  }
  SetupAppTest() : app({}, context_with_icon()) {
    system.variables["QUILLANTHORPE_ROOT"] = "/data/root";
    system.on_probe = [](std::uint16_t) { return true; };
    system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    app.script.resource_dir = "/opt/vq";
  }
  platform::FakeSystem system;
  FakeApp app;
};

TEST_F(SetupAppTest, ManagesTheRootThenOpensTheWindowThenTheTray) {
  ASSERT_TRUE(setup_app(app, borrowed(system)));
  ASSERT_NE(app.try_state<RootState>(), nullptr);
  EXPECT_EQ(app.state<RootState>().root, "/data/root");
  ASSERT_EQ(app.windows_made.size(), 1u);
  EXPECT_EQ(app.windows_made[0].url, "http://127.0.0.1:47821/app/");
  EXPECT_NE(app.fake_tray("main"), nullptr);
  EXPECT_NE(app.try_state<TrayItems>(), nullptr);
  EXPECT_TRUE(app.dialogs_shown.empty());
}

// The token goes into the window's address only when the listener on the
// engine's port is this user's; another user's listener gets no page at all:
// the box says so and the program ends.
TEST(SetupAppToken, GoesOnlyToAListenerOfThisUser) {
  struct Case {
    const char* name;
    platform::ListenerOwner owner;
    std::optional<std::string> url;  // none: no window
    bool box;
  } cases[] = {
      {"ours", platform::ListenerOwner::ThisUser, "http://127.0.0.1:47821/app/#token=qt_secret",
       false},
      {"another user's", platform::ListenerOwner::OtherUser, std::nullopt, true},
      {"cannot tell", platform::ListenerOwner::Unknown, "http://127.0.0.1:47821/app/", false},
  };
  for (const auto& c : cases) {
    TempDir root;
    std::filesystem::create_directories(root.path() / ".quillanthorpe");
    std::ofstream(root.path() / ".quillanthorpe" / "local_token") << "qt_secret\n";
    platform::AppContext context;
    context.default_window_icon = platform::RgbaImage{1, 1, {0, 0, 0, 255}};
    FakeApp app({}, std::move(context));
    app.script.resource_dir = "/opt/vq";
    platform::FakeSystem system;
    system.variables["QUILLANTHORPE_ROOT"] = root.path().string();
    system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    system.on_probe = [](std::uint16_t) { return true; };
    system.on_listener_owner = [&](std::uint16_t port) {
      EXPECT_EQ(port, 47821);
      return c.owner;
    };
    ASSERT_TRUE(setup_app(app, borrowed(system))) << c.name;
    ASSERT_EQ(app.windows_made.size(), c.url ? 1u : 0u) << c.name;
    if (c.url) EXPECT_EQ(app.windows_made[0].url, *c.url) << c.name;
    EXPECT_EQ(app.fake_tray("main") != nullptr, c.url.has_value()) << c.name;
    EXPECT_EQ(app.exit_codes, c.box ? std::vector<int>{1} : std::vector<int>{}) << c.name;
    ASSERT_EQ(app.dialogs_shown.size(), c.box ? 1u : 0u) << c.name;
    if (c.box) {
      EXPECT_EQ(app.dialogs_shown[0].title, "Velmo Quillanthorpe");
      EXPECT_EQ(app.dialogs_shown[0].text,
                "Another program is using the Quillanthorpe engine's port 47821, and it runs for "
                "another user of this PC. Velmo Quillanthorpe does not show that program's pages "
                "or give it your access token, so it closes now.\n\nClose that program, or ask "
                "the user who started it to, then open Velmo Quillanthorpe again.");
    }
  }
}

TEST_F(SetupAppTest, AWindowErrorEndsSetupBeforeTheTray) {
  app.script.window_error = platform::fail(platform::Error::Code::Internal, "no webview");
  auto done = setup_app(app, borrowed(system));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "no webview");
  EXPECT_EQ(app.fake_tray("main"), nullptr);
}

TEST_F(SetupAppTest, ATrayErrorIsSetupsError) {
  app.script.tray_error = platform::fail(platform::Error::Code::Internal, "no tray host");
  auto done = setup_app(app, borrowed(system));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "no tray host");
  EXPECT_EQ(app.windows_made.size(), 1u);
}

TEST_F(SetupAppTest, MissingEngineFilesEndWithCodeOneAndNoWindow) {
  system.entries.clear();
  ASSERT_TRUE(setup_app(app, borrowed(system)));
  EXPECT_EQ(app.exit_codes, std::vector<int>{1});
  EXPECT_TRUE(app.windows_made.empty());
  EXPECT_EQ(app.fake_tray("main"), nullptr);
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
}

}  // namespace
}  // namespace velmo_quillanthorpe
