/*
 * Runs the shell's page commands against a fake application and compares the exact answers they
 * give. Some tests send a call by name through `app.invoke`, which goes through the dispatcher;
 * others call `engine_token` directly and pass in a fake system whose probe and port owner they
 * script. Background work waits in the application's task queue until `run_tasks` is called, and
 * the tests use that gap to tell what a command does at once from what it does later. The fixtures
 * prepare temporary folders and either a tray or a local update server before the first call.
 */
#include "src/main/commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "config/shell/config.h"
#include "src/main/data_root.h"
#include "src/main/tray.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/borrowed.h"
#include "tests/unit/support/loopback_http_server.h"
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

// A call with its own answer slot, as the bridge hands it over.
struct RecordingResponder final : platform::Responder {
  // Not owned: the list must outlive the reply. Being a list, it shows a second answer to the same
  // call as an extra entry.
  std::vector<std::string>* answers;
  explicit RecordingResponder(std::vector<std::string>* into) : answers(into) {}
  void resolve(nlohmann::ordered_json value) override {
    answers->push_back("resolve " + value.dump());
  }
  void reject(std::string message) override { answers->push_back("reject " + message); }
};

// Hands one call to `handler` and gives its answers.
template <typename Handler>
std::vector<std::string> answers_of(platform::App& app, const std::string& name, json args,
                                    Handler handler) {
  // The responder writes through a pointer to this local list, so `handler` has to run the queued
  // tasks itself before it returns; an answer that came later would have no list to go to.
  std::vector<std::string> answers;
  auto reply = std::make_shared<platform::Reply>(std::make_unique<RecordingResponder>(&answers));
  handler(platform::PendingCommand(app, name, std::move(args), {}, reply));
  return answers;
}

struct CommandsFixture : testing::Test {
  TempDir root;
  TempDir local_app_data;
  platform::FakeApp app{dispatcher_spec(), context_with_icon()};

  void SetUp() override {
    // The update commands log under LOCALAPPDATA.
    setenv("LOCALAPPDATA", local_app_data.path().c_str(), 1);
    app.manage(RootState{root.path()});
    // A fatal failure here makes gtest skip the test body, so the tests can use the tray's
    // `status` item without checking for it.
    ASSERT_TRUE(build_tray(app, root.path()));
  }
  // Replaces the whole file at each call, in binary, so blanks and line ends reach the reader
  // unchanged. The temporary stream closes at the end of its statement.
  void write_token(const std::string& bytes) {
    std::filesystem::create_directories(root.path() / ".quillanthorpe");
    std::ofstream(root.path() / ".quillanthorpe" / "local_token", std::ios::binary) << bytes;
  }
  std::string status_text() { return app.fake_menu_item("status")->text(); }
};

TEST_F(CommandsFixture, EngineTokenReadsTheFileAnewEachCall) {
  platform::FakeSystem system;
  // A port that answers keeps the engine step out of these calls; with a silent port the command
  // would first try to start the engine.
  system.on_probe = [](std::uint16_t) { return true; };
  auto token = [&](json args = json::object()) {
    return answers_of(app, "engine_token", std::move(args), [&](platform::PendingCommand call) {
      engine_token(std::move(call), borrowed(system));
      app.run_tasks();
    });
  };
  EXPECT_EQ(token(), std::vector<std::string>{"resolve null"});

  write_token("  qt_first \r\n");
  EXPECT_EQ(token(), std::vector<std::string>{"resolve \"qt_first\""});

  write_token("qt_second");
  // A `root` from the page is never read.
  EXPECT_EQ(token({{"root", "/elsewhere"}}), std::vector<std::string>{"resolve \"qt_second\""});

  // A file with nothing but blanks counts as no token: null, as for a missing file, not an empty
  // string.
  write_token(" \n\t");
  EXPECT_EQ(token(), std::vector<std::string>{"resolve null"});
}

TEST_F(CommandsFixture, EngineTokenGoesOnlyToAListenerOfThisUser) {
  write_token("qt_secret");
  platform::FakeSystem system;
  system.on_probe = [](std::uint16_t) { return true; };
  std::vector<std::uint16_t> asked;
  auto token_with = [&](platform::ListenerOwner owner) {
    // `owner` is copied because this handler stays in `system` after `token_with` has returned;
    // `asked` is shared and collects the ports of the three calls.
    system.on_listener_owner = [&asked, owner](std::uint16_t port) {
      asked.push_back(port);
      return owner;
    };
    return answers_of(app, "engine_token", json::object(), [&](platform::PendingCommand call) {
      engine_token(std::move(call), borrowed(system));
      app.run_tasks();
    });
  };
  EXPECT_EQ(token_with(platform::ListenerOwner::ThisUser),
            std::vector<std::string>{"resolve \"qt_secret\""});
  EXPECT_EQ(token_with(platform::ListenerOwner::Unknown), std::vector<std::string>{"resolve null"});
  const auto refused = token_with(platform::ListenerOwner::OtherUser);
  ASSERT_EQ(refused.size(), 1u);
  // `rfind` with position 0 can match only at the start, so a result of 0 means the text begins
  // with this phrase.
  EXPECT_EQ(
      refused[0].rfind("reject Another program is using the Quillanthorpe engine's port 47821", 0),
      0u)
      << refused[0];
  EXPECT_EQ(refused[0].find("qt_secret"), std::string::npos);
  EXPECT_EQ(asked, (std::vector<std::uint16_t>{47821, 47821, 47821}));
  // The user is told, in a box over the window.
  app.run_tasks();
  // One box after three calls: the null answer for the unknown owner came without one.
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
  EXPECT_EQ("reject " + app.dialogs_shown[0].text, refused[0]);
  EXPECT_EQ(app.dialogs_shown[0].parent_window, "main");
}

// The page asking for its token while the engine is gone: the engine step
// runs again before the answer, on a worker, never on the thread that called.
struct EngineTokenRevive : CommandsFixture {
  platform::FakeSystem system;
  bool serving = false;
  int serves = 0;

  void SetUp() override {
    CommandsFixture::SetUp();
    write_token("qt_after");
    // The bundled Node and script are looked for under this folder, so the entries below must
    // start with it or the engine step finds nothing to run.
    app.script.resource_dir = "/opt/vq";
    system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    system.on_probe = [this](std::uint16_t) { return serving; };
  }
  // One call of the page; its answers land in the list when they come.
  std::shared_ptr<std::vector<std::string>> ask() {
    // Unlike `answers_of`, this does not run the tasks, so the answer may come after the return.
    // The responder has just a raw pointer; the caller must hold the returned list until the tasks
    // have run.
    auto answers = std::make_shared<std::vector<std::string>>();
    auto reply =
        std::make_shared<platform::Reply>(std::make_unique<RecordingResponder>(answers.get()));
    engine_token(platform::PendingCommand(app, "engine_token", json::object(), {}, reply),
                 borrowed(system));
    return answers;
  }
};

TEST_F(EngineTokenRevive, StartsTheEngineOffTheCallingThreadThenAnswers) {
  system.on_start_detached = [&](const platform::ProcessCommand&) -> platform::Result<void> {
    ++serves;
    serving = true;
    return {};
  };
  auto answers = ask();
  // The call has returned, the window's loop is free: nothing probed yet.
  EXPECT_TRUE(answers->empty());
  EXPECT_TRUE(system.events.empty());
  app.run_tasks();
  EXPECT_EQ(*answers, std::vector<std::string>{"resolve \"qt_after\""});
  ASSERT_EQ(system.commands.size(), 2u);  // git --version, then serve (the root is explicit)
  // Index 0 holds the script's path, so the verb is at index 1.
  EXPECT_EQ(system.commands[1].args.at(1), "serve");
  EXPECT_TRUE(app.dialogs_shown.empty());
}

// A second call while the first one's box is open waits for that step:
// one serve, one box, over the window, and both calls answered after it.
TEST_F(EngineTokenRevive, ACallWhileOneRevivesWaitsForIt) {
  system.on_start_detached = [&](const platform::ProcessCommand&) -> platform::Result<void> {
    // The start succeeds but `serving` stays false, so the step waits in vain and opens the box
    // during which the second call is made.
    ++serves;
    return {};
  };
  std::shared_ptr<std::vector<std::string>> second;
  app.script.while_dialog_open = [&](const platform::MessageDialog&) {
    if (second) return;
    second = ask();
    app.run_tasks();  // the event loop goes on while the box is open
    EXPECT_TRUE(second->empty());
    serving = true;  // the engine came up late
  };
  auto first = ask();
  app.run_tasks();
  EXPECT_EQ(serves, 1);
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
  EXPECT_EQ(app.dialogs_shown[0].text.rfind("The Velmo Quillanthorpe engine did not start.", 0),
            0u);
  EXPECT_EQ(app.dialogs_shown[0].parent_window, "main");
  ASSERT_TRUE(second);
  // The step ended in the box, yet both calls get the token, because the engine listens by the
  // time they are answered.
  EXPECT_EQ(*first, std::vector<std::string>{"resolve \"qt_after\""});
  EXPECT_EQ(*second, std::vector<std::string>{"resolve \"qt_after\""});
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
  // Near misses: other letter case, a blank at either end, a letter too few or too many, a hyphen
  // for the underscore, and the empty name, whose text has two blanks before `not found`.
  for (const char* name : {"Engine_token", "ENGINE_TOKEN", "engine_token ", " engine_token",
                           "engine_toke", "engine_tokenX", "set_tray_activity ",
                           "Set_tray_activity", "install_updat", "check-update", ""}) {
    // The arguments are valid for `set_tray_activity`, so a name matched too loosely would change
    // the status text checked at the end.
    auto answer = app.invoke(name, json{{"agents", {"a"}}});
    app.run_tasks();
    EXPECT_EQ(answer->answers, 1) << name;
    EXPECT_EQ(answer->rejected, "Command " + std::string(name) + " not found") << name;
  }
  EXPECT_EQ(status_text(), "No AI is working");
}

// The list is joined as it stands: empty names and duplicates are kept, so an empty middle entry
// gives `claude, , claude`. An empty list brings back the idle text.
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

// `CommandsFixture` already derives from `testing::Test`, so the parameter comes through the
// interface class; `TestWithParam` would add a second `Test` base.
class SetTrayActivityArgs : public CommandsFixture, public testing::WithParamInterface<BadArgs> {};

TEST_P(SetTrayActivityArgs, AreRejectedAndTheTrayKeepsItsTexts) {
  // A valid call first gives the tray texts other than the idle ones, so a bad call that reset
  // them would be noticed.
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

// In the JSON library's list syntax `{"a", 2}` is an array, while `{{"a", "b"}}` is an object with
// one key. One wrong element is enough to refuse the whole list.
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

// The update commands ask the update server of the build-time settings; here
// that is a server on this machine.
struct UpdateCommandsFixture : testing::Test {
  TempDir local_app_data;
  test_support::LoopbackHttpServer server;
  // Built in `SetUp`, because the settings it takes need the server's address.
  std::unique_ptr<platform::FakeApp> app;

  void SetUp() override {
    setenv("LOCALAPPDATA", local_app_data.path().c_str(), 1);
    auto context = context_with_icon();
    // Starts from the shell's own updater settings and replaces just the endpoints, so the other
    // values are those of the shell's configuration.
    auto settings = make_shell_config().plugins.at("updater");
    settings["endpoints"] = {server.url("/download/latest.json")};
    context.plugin_config["updater"] = settings;
    app = std::make_unique<platform::FakeApp>(dispatcher_spec(), std::move(context));
  }
};

TEST_F(UpdateCommandsFixture, RunAsTasksAndAnswerOnce) {
  server.route("/download/latest.json", {204, "No Content", ""});
  auto first = app->invoke("check_update", json::object());
  auto second = app->invoke("check_update", json::object());
  auto install = app->invoke("install_update", json::object());
  // Nothing answers before the tasks run.
  EXPECT_EQ(first->answers + second->answers + install->answers, 0);
  app->run_tasks();
  for (const auto& answer : {first, second, install}) EXPECT_EQ(answer->answers, 1);
  EXPECT_EQ(first->resolved, json(nullptr));
  EXPECT_EQ(second->resolved, json(nullptr));
  EXPECT_EQ(install->rejected, "No update is available.");

  server.route("/download/latest.json",
               {200, "OK", R"({"version":"0.3.0","url":"https://e.com/a","signature":"c2ln"})"});
  auto found = app->invoke("check_update", json::object());
  app->run_tasks();
  // Compared as text, so the order of the keys counts too. `notes` and `date` are absent from the
  // server's answer and come back as null.
  EXPECT_EQ(found->resolved_text,
            R"({"version":"0.3.0","current":"0.2.0","notes":null,"date":null})");
  // Three calls in the first round and one in the second: the install asks the server itself
  // instead of relying on an earlier check.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(SpawnCommand, AnExceptionFromTheBodyBecomesTheRejection) {
  platform::FakeApp app{dispatcher_spec(), context_with_icon()};
  struct Case {
    const char* name;
    std::function<void(platform::PendingCommand)> body;
    std::vector<std::string> answers;
  } cases[] = {
      {"standard exception",
       [](platform::PendingCommand) { throw std::out_of_range("too big"); },
       {"reject The command failed: too big"}},
      {"anything else", [](platform::PendingCommand) { throw 42; }, {"reject The command failed."}},
      {"after its answer",
       [](platform::PendingCommand call) {
         // Once this answer is out, the exception that follows must not add a second one.
         call.resolve(1);
         throw std::runtime_error("late");
       },
       {"resolve 1"}},
      {"no exception",
       [](platform::PendingCommand call) { call.reject("plain"); },
       {"reject plain"}},
  };
  for (auto& c : cases) {
    std::vector<std::string> answers;
    auto reply = std::make_shared<platform::Reply>(std::make_unique<RecordingResponder>(&answers));
    spawn_command(platform::PendingCommand(app, "x", json::object(), {}, reply), c.body);
    // `spawn_command` has only queued the body so far; it runs in `run_tasks`, which the exception
    // must not leave.
    EXPECT_TRUE(answers.empty()) << c.name;
    ASSERT_NO_THROW(app.run_tasks()) << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
  }
}

}  // namespace
}  // namespace velmo_quillanthorpe
