#include "src/main/run_app.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "src/main/data_root.h"
#include "src/main/setup_app.h"
#include "src/main/tray.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"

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
  ASSERT_TRUE(setup_app(app, system));
  ASSERT_NE(app.try_state<RootState>(), nullptr);
  EXPECT_EQ(app.state<RootState>().root, "/data/root");
  ASSERT_EQ(app.windows_made.size(), 1u);
  EXPECT_EQ(app.windows_made[0].url, "http://127.0.0.1:47821/app/");
  EXPECT_NE(app.fake_tray("main"), nullptr);
  EXPECT_NE(app.try_state<TrayItems>(), nullptr);
  EXPECT_TRUE(app.dialogs_shown.empty());
}

TEST_F(SetupAppTest, AWindowErrorEndsSetupBeforeTheTray) {
  app.script.window_error = platform::fail(platform::Error::Code::Internal, "no webview");
  auto done = setup_app(app, system);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "no webview");
  EXPECT_EQ(app.fake_tray("main"), nullptr);
}

TEST_F(SetupAppTest, ATrayErrorIsSetupsError) {
  app.script.tray_error = platform::fail(platform::Error::Code::Internal, "no tray host");
  auto done = setup_app(app, system);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "no tray host");
  EXPECT_EQ(app.windows_made.size(), 1u);
}

TEST_F(SetupAppTest, MissingEngineFilesEndWithCodeOneAndNoWindow) {
  system.entries.clear();
  ASSERT_TRUE(setup_app(app, system));
  EXPECT_EQ(app.exit_codes, std::vector<int>{1});
  EXPECT_TRUE(app.windows_made.empty());
  EXPECT_EQ(app.fake_tray("main"), nullptr);
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
}

}  // namespace
}  // namespace velmo_quillanthorpe
