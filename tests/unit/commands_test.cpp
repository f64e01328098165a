#include "src/main/commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "src/main/data_root.h"
#include "src/main/tray.h"
#include "src/platform/fake/app.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using nlohmann::json;

platform::AppSpec dispatcher_spec() {
  platform::AppSpec spec;
  spec.invoke_handler = invoke_handler;
  return spec;
}

platform::AppContext context_with_icon() {
  platform::AppContext context;
  context.version = "0.2.0";
  context.default_window_icon = platform::RgbaImage{1, 1, {0, 0, 0, 0}};
  return context;
}

struct CommandsFixture : testing::Test {
  TempDir root;
  TempDir local_app_data;
  platform::FakeApp app{dispatcher_spec(), context_with_icon()};

  void SetUp() override {
    // The update commands log under LOCALAPPDATA.
    setenv("LOCALAPPDATA", local_app_data.path().c_str(), 1);
    app.manage(RootState{root.path()});
    ASSERT_TRUE(build_tray(app, root.path()));
  }
  void write_token(const std::string& bytes) {
    std::filesystem::create_directories(root.path() / ".quillanthorpe");
    std::ofstream(root.path() / ".quillanthorpe" / "local_token", std::ios::binary) << bytes;
  }
  std::string status_text() { return app.fake_menu_item("status")->text(); }
};

TEST_F(CommandsFixture, EngineTokenReadsTheFileAnewEachCall) {
  auto none = app.invoke("engine_token", json::object());
  EXPECT_EQ(none->answers, 1);
  EXPECT_EQ(none->resolved, json(nullptr));

  write_token("  qt_first \r\n");
  auto first = app.invoke("engine_token", json::object());
  EXPECT_EQ(first->resolved, json("qt_first"));

  write_token("qt_second");
  // A `root` from the page is never read.
  auto second = app.invoke("engine_token", json{{"root", "/elsewhere"}});
  EXPECT_EQ(second->answers, 1);
  EXPECT_EQ(second->resolved, json("qt_second"));

  write_token(" \n\t");
  EXPECT_EQ(app.invoke("engine_token", json::object())->resolved, json(nullptr));
}

TEST(EngineToken, WithoutRootStateRejectsNamingTheField) {
  platform::FakeApp app{dispatcher_spec(), context_with_icon()};
  auto answer = app.invoke("engine_token", json::object());
  EXPECT_EQ(answer->answers, 1);
  ASSERT_TRUE(answer->rejected);
  EXPECT_NE(answer->rejected->find("root"), std::string::npos);
  EXPECT_NE(answer->rejected->find("engine_token"), std::string::npos);
  EXPECT_NE(answer->rejected->find("RootState"), std::string::npos);
}

TEST_F(CommandsFixture, NamesMatchOnlyByTheirExactBytes) {
  write_token("qt_x");
  for (const char* name : {"Engine_token", "ENGINE_TOKEN", "engine_token ", " engine_token",
                           "engine_toke", "engine_tokenX", "set_tray_activity ",
                           "Set_tray_activity", "install_updat", "check-update", ""}) {
    auto answer = app.invoke(name, json{{"agents", {"a"}}});
    app.run_tasks();
    EXPECT_EQ(answer->answers, 1) << name;
    EXPECT_EQ(answer->rejected, "Command " + std::string(name) + " not found") << name;
  }
  EXPECT_EQ(status_text(), "No AI is working");
}

TEST_F(CommandsFixture, SetTrayActivityShowsTheAgents) {
  auto answer = app.invoke("set_tray_activity", json{{"agents", {"claude", "", "claude"}}});
  EXPECT_EQ(answer->answers, 1);
  EXPECT_EQ(answer->resolved, json(nullptr));
  EXPECT_EQ(status_text(), "Working: claude, , claude");

  // Extra keys are ignored.
  auto extra = app.invoke("set_tray_activity", json{{"agents", json::array()}, {"more", 1}});
  EXPECT_EQ(extra->resolved, json(nullptr));
  EXPECT_EQ(status_text(), "No AI is working");
  EXPECT_EQ(app.fake_tray("main")->tooltip(), "Velmo Quillanthorpe");
}

struct BadArgs {
  const char* name;
  platform::CommandArgs args;
  std::string rejection;  // empty: only the common prefix is checked
};

class SetTrayActivityArgs : public CommandsFixture, public testing::WithParamInterface<BadArgs> {};

TEST_P(SetTrayActivityArgs, AreRejectedAndTheTrayKeepsItsTexts) {
  ASSERT_EQ(app.invoke("set_tray_activity", json{{"agents", {"a"}}})->resolved, json(nullptr));
  const BadArgs& c = GetParam();
  auto answer = app.invoke("set_tray_activity", c.args);
  EXPECT_EQ(answer->answers, 1);
  ASSERT_TRUE(answer->rejected);
  const std::string prefix = "invalid args `agents` for command `set_tray_activity`: ";
  EXPECT_EQ(answer->rejected->substr(0, prefix.size()), prefix);
  if (!c.rejection.empty()) {
    EXPECT_EQ(*answer->rejected, prefix + c.rejection);
  }
  EXPECT_EQ(status_text(), "Working: a");
  EXPECT_EQ(app.fake_tray("main")->tooltip(), "Velmo Quillanthorpe: a working");
}

const std::string kMissing = "command set_tray_activity missing required key agents";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetTrayActivityArgs,
    testing::Values(
        BadArgs{"missing", json::object(), kMissing},
        BadArgs{"other_key", json{{"agent", {"a"}}}, kMissing},
        BadArgs{"not_an_object", json::array({"a"}), kMissing},
        BadArgs{"bytes", std::vector<std::uint8_t>{1, 2, 3},
                "command set_tray_activity expected a value for key agents but the IPC call "
                "used a bytes payload"},
        BadArgs{"string", json{{"agents", "a"}}, ""},
        BadArgs{"numbers", json{{"agents", {1, 2}}}, ""},
        BadArgs{"mixed", json{{"agents", {"a", 2}}}, ""},
        BadArgs{"null", json{{"agents", nullptr}}, ""},
        BadArgs{"object", json{{"agents", {{"a", "b"}}}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsFixture, UpdateCommandsRunAsTasksAndAnswerOnce) {
  auto first = app.invoke("check_update", json::object());
  auto second = app.invoke("check_update", json::object());
  auto install = app.invoke("install_update", json::object());
  // Nothing answers before the tasks run.
  EXPECT_EQ(first->answers + second->answers + install->answers, 0);
  app.run_tasks();
  for (const auto& answer : {first, second, install}) EXPECT_EQ(answer->answers, 1);
  // This build has no update server to reach, so each task rejects with a text.
  EXPECT_TRUE(first->rejected && !first->rejected->empty());
  EXPECT_TRUE(second->rejected && !second->rejected->empty());
  EXPECT_TRUE(install->rejected && !install->rejected->empty());
}

}  // namespace
}  // namespace velmo_quillanthorpe
