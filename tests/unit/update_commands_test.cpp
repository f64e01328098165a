/*
 * Drives the update check and install commands against a local HTTP server, with keys and
 * signatures made by the minisign tool. The fixture points the updater at a manifest route, at a
 * throwaway program file and at a log folder inside a temporary directory. A test serves a
 * manifest, runs a command, then compares the answer, the log lines and the program file. Process
 * exit is replaced by a list of codes, so a successful install can be watched to its end. The
 * later tests take their inputs from an application object and from the built-in shell settings.
 */
#include "src/main/update_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "config/shell/config.h"
#include "src/main/update_log.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "support/appimage.h"
#include "support/loopback_http_server.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using nlohmann::json;
using test_support::read_file;

class UpdateCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = test_support::minisign_generate(dir.path(), "release");
    // The update log goes below this folder, which keeps it inside the temporary directory.
    system.variables["LOCALAPPDATA"] = (dir.path() / "appdata").string();
    program = dir.path() / "app.AppImage";
    // Short known contents make it plain later whether an install replaced the file.
    test_support::write_file(program, "old");
    // The endpoint is the local server, so a check stays on this machine, and the public key is
    // the one whose signatures the install accepts.
    inputs.settings = {{"endpoints", {server.url("/download/latest.json")}},
                       {"pubkey", keys.public_key_base64},
                       {"windows", {{"installMode", "passive"}}}};
    inputs.running_version = platform::parse_semver("0.2.0").value();
    // The install replaces this file rather than the running test program.
    inputs.hooks.program = program;
    // A real exit would end the test program in the middle of a successful install; the code is
    // noted instead.
    inputs.hooks.install.exit_process = [this](int code) { exit_codes.push_back(code); };
  }

  void serve(const json& manifest) {
    // A later call takes the place of the earlier manifest, so one test can go through several
    // releases.
    server.route("/download/latest.json", {200, "OK", manifest.dump()});
  }

  // The logged messages, without their times.
  std::vector<std::string> logged() const {
    std::vector<std::string> messages;
    std::istringstream lines(read_file(dir.path() / "appdata/Velmo Quillanthorpe/update.log"));
    // Cuts through the first space: "1736937000 check: up to date" becomes "check: up to date". A
    // line without a space stays whole, because npos + 1 wraps to 0.
    for (std::string line; std::getline(lines, line);)
      messages.push_back(line.substr(line.find(' ') + 1));
    return messages;
  }

  std::string check_text() {
    auto answer = check_update(inputs, system);
    EXPECT_TRUE(answer) << answer.error().message;
    // A failed check gives an empty text, so the caller's comparison fails as well instead of
    // reading an answer that is not there.
    return answer ? answer->dump() : "";
  }

  // Declared first and so destroyed last: the folder outlasts the server and the other members.
  TempDir dir;
  test_support::LoopbackHttpServer server;
  test_support::MinisignKeys keys;
  platform::FakeSystem system;
  std::filesystem::path program;
  UpdaterInputs inputs;
  std::vector<int> exit_codes;
};

TEST_F(UpdateCommandsTest, CheckAnswersNullOrTheUpdateInfo) {
  // The offered version equals the running one, so there is nothing to offer. The signature need
  // not fit any payload for a check.
  serve({{"version", "0.2.0"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  EXPECT_EQ(check_text(), "null");

  // The leading "v" is accepted in the manifest and left out of the answer; missing notes and date
  // become null.
  serve({{"version", "v0.2.1"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  EXPECT_EQ(check_text(), R"({"version":"0.2.1","current":"0.2.0","notes":null,"date":null})");

  // A pre-release of 0.2.1 still ranks above 0.2.0, because the three numbers are compared before
  // the pre-release part.
  serve({{"version", "0.2.1-beta.1"},
         {"notes", "Line one\nLine \"two\""},
         {"pub_date", "2025-01-15T10:30:00Z"},
         {"url", "https://e.com/a"},
         {"signature", "c2ln"}});
  // The date comes back in another form than the manifest's. The backslashes are part of the
  // compared text, since the answer is JSON with its escapes in place.
  EXPECT_EQ(check_text(),
            R"({"version":"0.2.1-beta.1","current":"0.2.0","notes":"Line one\nLine \"two\"",)"
            R"("date":"2025-01-15 10:30:00.0 +00:00:00"})");

  // One line for each check, oldest first, in the same file.
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"check: up to date", "check: 0.2.1 available (running 0.2.0)",
                                      "check: 0.2.1-beta.1 available (running 0.2.0)"}));
}

TEST_F(UpdateCommandsTest, CheckFailuresRejectAndAreLogged) {
  server.route("/download/latest.json", {404, "Not Found", ""});
  auto missing = check_update(inputs, system);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Could not fetch a valid release JSON from the remote");

  // A number the reader cannot hold is a failed check like any bad answer.
  server.route("/download/latest.json", {200, "OK", R"({"version":"0.3.0","size":1e999})"});
  auto overflow = check_update(inputs, system);
  ASSERT_FALSE(overflow);
  // The wording is not fixed here, just that it names the number; the same text must then turn up
  // in the log.
  const std::string overflow_text = overflow.error().message;
  EXPECT_NE(overflow_text.find("1e999"), std::string::npos) << overflow_text;

  // Without an endpoint the check fails while the updater is being set up, and this too is logged.
  inputs.settings["endpoints"] = json::array();
  auto unset = check_update(inputs, system);
  ASSERT_FALSE(unset);
  EXPECT_EQ(unset.error().message, "Updater does not have any endpoints set.");

  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "check failed: Could not fetch a valid release JSON from the remote",
                          "check failed: " + overflow_text,
                          "check failed: Updater does not have any endpoints set."}));
}

TEST_F(UpdateCommandsTest, WithoutALogFolderTheCommandsAnswerAsAlways) {
  system.variables.clear();  // no LOCALAPPDATA, XDG_DATA_HOME or HOME
  serve({{"version", "0.2.1"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  EXPECT_EQ(check_text(), R"({"version":"0.2.1","current":"0.2.0","notes":null,"date":null})");
  // The log folder from the earlier setting must not be used once the variable is gone.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "appdata"));
}

TEST_F(UpdateCommandsTest, TwoChecksAtOnceGetTwoAnswers) {
  serve({{"version", "0.3.0"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  // std::launch::async gives each check a thread of its own, with the inputs, the system and the
  // log file shared between them.
  auto first = std::async(std::launch::async, [&] { return check_update(inputs, system); });
  auto second = std::async(std::launch::async, [&] { return check_update(inputs, system); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->dump(), b->dump());
  EXPECT_EQ((*a)["version"], "0.3.0");
  // Two requests show that neither check was refused or given the other's answer.
  EXPECT_EQ(server.requests().size(), 2u);
  // Both lines read the same, so the order in which the threads finish does not matter.
  EXPECT_EQ(logged(), (std::vector<std::string>(2, "check: 0.3.0 available (running 0.2.0)")));
}

TEST_F(UpdateCommandsTest, InstallLogsNothingBeforeAnUpdateIsFound) {
  serve({{"version", "0.2.0"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  // The manifest offers the running version, which is a plain answer for a check but an error for
  // an install.
  auto none = install_update(inputs, system);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "No update is available.");

  server.route("/download/latest.json", {500, "Internal Server Error", ""});
  auto failed = install_update(inputs, system);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Could not fetch a valid release JSON from the remote");

  // A check logs its failures, but an install that found no update must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "appdata/Velmo Quillanthorpe/update.log"));
}

TEST_F(UpdateCommandsTest, InstallWithAnotherKeysSignatureFailsAndIsLogged) {
  // A second real key pair in the same folder: its signature is well formed and fits the payload,
  // but does not belong to the configured public key.
  auto other = test_support::minisign_generate(dir.path(), "other");
  auto payload = dir.path() / "payload";
  test_support::write_file(payload, test_support::as_appimage(read_file("/bin/true")));
  server.route("/app.AppImage", {200, "OK", read_file(payload)});
  // The download is listed under its platform here, where the other manifests hold the url and
  // signature at the top level.
  serve({{"version", "0.3.0"},
         {"platforms",
          {{"linux-x86_64",
            {{"url", server.url("/app.AppImage")},
             {"signature", test_support::minisign_sign(
                               other, payload, test_support::MinisignMode::Prehashed)}}}}}});

  auto installed = install_update(inputs, system);
  ASSERT_FALSE(installed);
  const std::string text = "The signature was created with a different key than the one provided";
  EXPECT_EQ(installed.error().message, text);
  // The start is logged before the signature is checked, so the failed install leaves two lines.
  EXPECT_EQ(logged(), (std::vector<std::string>{"install: 0.3.0 started from the app's button",
                                                "install failed: " + text}));
  // A refused payload must leave the installed program as it was and ask for no exit.
  EXPECT_EQ(read_file(program), "old");
  EXPECT_TRUE(exit_codes.empty());
}

TEST_F(UpdateCommandsTest, TheApplicationGivesSettingsVersionAndCleanUp) {
  platform::AppContext context;
  context.version = "0.2.0";
  // The updater's settings are read from the plugin configuration under this name, and the running
  // version from the context.
  context.plugin_config["updater"] = inputs.settings;
  platform::FakeApp app(platform::AppSpec{}, std::move(context));

  serve({{"version", "0.2.1"}, {"url", "https://e.com/a"}, {"signature", "c2ln"}});
  auto answer = check_update(app, system);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->dump(), R"({"version":"0.2.1","current":"0.2.0","notes":null,"date":null})");

  // The install's clean-up is the application's.
  auto payload = dir.path() / "payload";
  test_support::write_file(payload, test_support::as_appimage(read_file("/bin/true")));
  server.route("/app.AppImage", {200, "OK", read_file(payload)});
  serve({{"version", "0.3.0"},
         {"url", server.url("/app.AppImage")},
         {"signature",
          test_support::minisign_sign(keys, payload, test_support::MinisignMode::Legacy)}});
  // Built from the application, so the clean-up and resume hooks are its own; the program path and
  // the exit are then set for the test.
  UpdaterInputs from_app = updater_inputs(app);
  EXPECT_EQ(from_app.running_version.to_string(), "0.2.0");
  from_app.hooks.program = program;
  from_app.hooks.install.exit_process = [this](int code) { exit_codes.push_back(code); };
  auto installed = install_update(from_app, system);
  ASSERT_TRUE(installed) << installed.error().message;
  // Success cleans up once, takes nothing back and asks for exit code 0 after the file has been
  // replaced.
  EXPECT_EQ(app.cleanups, 1);
  EXPECT_EQ(app.resumes, 0);
  EXPECT_EQ(exit_codes, std::vector<int>{0});
  EXPECT_EQ(read_file(program), test_support::as_appimage(read_file("/bin/true")));

  // A new program that cannot start: the application takes back what its
  // clean-up gave up, and goes on.
  test_support::write_file(payload, test_support::as_appimage(std::string("\x7F"
                                                                          "ELF") +
                                                              std::string(60, '\0')));
  // The payload just written is 64 bytes, the ELF mark and 60 zeros, so it looks like a program
  // but cannot be run.
  server.route("/app.AppImage", {200, "OK", read_file(payload)});
  serve({{"version", "0.3.0"},
         {"url", server.url("/app.AppImage")},
         {"signature",
          test_support::minisign_sign(keys, payload, test_support::MinisignMode::Legacy)}});
  // The signature is made with the right key, so the install gets past that check and fails at
  // starting the new program.
  auto failed = install_update(from_app, system);
  ASSERT_FALSE(failed);
  // The counters run on from the first install: one more clean-up, and one resume that undoes it.
  EXPECT_EQ(app.cleanups, 2);
  EXPECT_EQ(app.resumes, 1);
  // Still the single code of the first install; the failed one must not end the application.
  EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(UpdateCommandsTest, TheBuiltInSettingsMakeAnUpdater) {
  // at() throws when the shell configuration has no updater entry, which fails the test before
  // anything is built.
  UpdaterInputs built_in{make_shell_config().plugins.at("updater"),
                         platform::parse_semver("0.2.0").value(), inputs.hooks};
  auto updater = build_updater(built_in);
  EXPECT_TRUE(updater) << updater.error().message;
  auto config = platform::parse_updater_config(built_in.settings);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->install_mode, platform::InstallMode::Passive);
}

}  // namespace
}  // namespace velmo_quillanthorpe
