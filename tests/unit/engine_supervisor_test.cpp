/*
 * Checks the steps that bring the engine up: find its files, probe the port, look for Git, set up
 * a default root, probe again, serve, and wait for the port. The fake system records probes, runs
 * and sleeps as lines of text in `events`, so a test can compare the whole sequence, and the fake
 * host records the dialogs. A test changes one handler or file of a machine where the files and
 * Git are present, then calls `supervise`.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/main/engine/supervisor.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/fake_shell_host.h"

namespace velmo_quillanthorpe {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

constexpr std::uint16_t kPort = 40123;
// These lines must match the text the fake system records. The port is written out in this one and
// in `serve_line`, so a change of `kPort` has to be made there too.
const std::string kProbe = "probe 40123 300";
const std::string kGit = "run git --version";
const std::string kInit =
    "capture /app/bundle/node/node /app/bundle/engine/quillanthorpe.mjs init --root "
    "/home/u/Quillanthorpe "
    "--locator";
const std::string kSleep = "sleep 250";

std::string serve_line() {
  return "detach /app/bundle/node/node /app/bundle/engine/quillanthorpe.mjs serve --port 40123";
}

// A machine with the bundled engine beside the program, no engine running
// and Git installed.
class SuperviseEngine : public testing::Test {
 protected:
  SuperviseEngine() {
    host.resources = "/app";
    system.files["/app/bundle/node/node"] = "";
    system.files["/app/bundle/engine/quillanthorpe.mjs"] = "";
    system.variables["HOME"] = "/home/u";
    system.variables["LOCALAPPDATA"] = "/home/u/local";
  }

  EngineOutcome supervise(RootOrigin origin) {
    return supervise_engine(host, system, {"/home/u/Quillanthorpe", origin}, kPort);
  }

  // The engine answers once `serve` has been started.
  void serve_starts_listening() {
    // The answer is worked out from the recorded events, so probes before `serve` fail and those
    // after it succeed without a separate flag.
    system.on_probe = [this](std::uint16_t) {
      return std::ranges::any_of(system.events,
                                 [](const std::string& e) { return e.starts_with("detach "); });
    };
  }

  std::vector<std::string> dialog_texts() const {
    std::vector<std::string> texts;
    for (const auto& dialog : host.dialogs) texts.push_back(dialog.text);
    return texts;
  }

  FakeShellHost host;
  platform::FakeSystem system;
};

TEST_F(SuperviseEngine, RunningEngineSkipsGitInitAndStart) {
  // The first probe already succeeds, so the missing Git below must go unnoticed: a running engine
  // needs neither Git nor a start.
  system.on_probe = [](std::uint16_t) { return true; };
  system.on_run_discarding = [](const auto&) -> platform::Result<int> { return 1; };  // no Git
  EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::Running);
  EXPECT_THAT(system.events, ElementsAre(kProbe));
  EXPECT_THAT(host.dialogs, IsEmpty());
}

// The three probes have different jobs: the first looks for a running engine, the second finds out
// whether `init` has started one, and the third sees the result of `serve`. The log's folder is
// created for the detached process.
TEST_F(SuperviseEngine, DefaultRootIsSetUpBeforeServe) {
  serve_starts_listening();
  EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::Running);
  EXPECT_THAT(system.events, ElementsAre(kProbe, kGit, kInit, kProbe, serve_line(), kProbe));
  EXPECT_THAT(host.dialogs, IsEmpty());
  EXPECT_THAT(system.detached_logs,
              ElementsAre(std::filesystem::path("/home/u/local/VelmoQuillanthorpe/engine.log")));
  EXPECT_THAT(system.created_folders, ElementsAre("/home/u/local/VelmoQuillanthorpe"));
}

TEST_F(SuperviseEngine, ExplicitRootIsOnlyServed) {
  serve_starts_listening();
  EXPECT_EQ(supervise(RootOrigin::Explicit), EngineOutcome::Running);
  EXPECT_THAT(system.events, ElementsAre(kProbe, kGit, kProbe, serve_line(), kProbe));
}

TEST_F(SuperviseEngine, InitThatStartsTheEngineIsNotFollowedByServe) {
  // The port answers as soon as `init` has run, so the second probe succeeds and `serve` must be
  // left out.
  system.on_probe = [this](std::uint16_t) {
    return std::ranges::any_of(system.events,
                               [](const auto& e) { return e.starts_with("capture"); });
  };
  EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::Running);
  EXPECT_THAT(system.events, ElementsAre(kProbe, kGit, kInit, kProbe));
}

TEST_F(SuperviseEngine, FailedInitShowsItsTrimmedErrorAndServeStillRuns) {
  serve_starts_listening();
  // The exit code 2 marks the failure. Only the error stream is shown, not the progress output:
  // its outer blanks are cut and the invalid byte 0xFF becomes U+FFFD, the bytes EF BF BD below.
  system.on_run_captured = [](const auto&) -> platform::Result<platform::CapturedRun> {
    return platform::CapturedRun{2, "progress output", "\n  cannot create /home/u: denied \xFF\n"};
  };
  EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::Running);
  EXPECT_THAT(dialog_texts(),
              ElementsAre("Velmo Quillanthorpe could not set up its folder at "
                          "/home/u/Quillanthorpe.\n\ncannot create /home/u: denied \xEF\xBF\xBD"));
  EXPECT_EQ(host.dialogs[0].title, "Velmo Quillanthorpe");
  EXPECT_EQ(host.dialogs[0].kind, platform::MessageKind::Error);
  EXPECT_THAT(system.events, testing::Contains(serve_line()));
}

// With nothing to report, the fixed text keeps its closing blank line and no reason is made up.
TEST_F(SuperviseEngine, FailedInitWithEmptyErrorEndsWithTheTwoLineFeeds) {
  serve_starts_listening();
  system.on_run_captured = [](const auto&) -> platform::Result<platform::CapturedRun> {
    return platform::CapturedRun{1, "", ""};
  };
  (void)supervise(RootOrigin::Default);
  EXPECT_THAT(dialog_texts(), ElementsAre("Velmo Quillanthorpe could not set up its folder at "
                                          "/home/u/Quillanthorpe.\n\n"));
}

TEST_F(SuperviseEngine, InitThatCannotStartShowsTheSystemError) {
  serve_starts_listening();
  // Here the process never ran, so there is no error stream and the system's own message takes its
  // place.
  system.on_run_captured = [](const auto&) -> platform::Result<platform::CapturedRun> {
    return platform::fail(platform::Error::Code::NotFound, "No such file or directory");
  };
  (void)supervise(RootOrigin::Default);
  EXPECT_THAT(dialog_texts(), ElementsAre(EndsWith("Quillanthorpe.\n\nNo such file or directory")));
}

// No probe handler is set and the port stays silent. After `serve` come 60 rounds of one probe and
// one sleep of 250 ms, 60 × 250 = 15000 ms in total; the last failed probe is followed by a sleep
// as well.
TEST_F(SuperviseEngine, ServeThatNeverListensGivesUpAfterSixtyProbes) {
  EXPECT_EQ(supervise(RootOrigin::Explicit), EngineOutcome::NotStarted);
  const auto& events = system.events;
  const auto serve = std::ranges::find(events, serve_line());
  ASSERT_NE(serve, events.end());
  std::vector<std::string> expected_wait;
  for (int i = 0; i < 60; ++i) expected_wait.insert(expected_wait.end(), {kProbe, kSleep});
  EXPECT_EQ(std::vector<std::string>(serve + 1, events.end()), expected_wait);
  EXPECT_EQ(system.slept, std::chrono::milliseconds(15000));
  EXPECT_THAT(dialog_texts(),
              ElementsAre("The Velmo Quillanthorpe engine did not start. Details are in "
                          "%LOCALAPPDATA%\\VelmoQuillanthorpe\\engine.log."));
}

TEST_F(SuperviseEngine, ServeThatCannotStartIsNotProbed) {
  system.on_start_detached = [](const auto&) -> platform::Result<void> {
    return platform::fail(platform::Error::Code::NotFound, "gone");
  };
  EXPECT_EQ(supervise(RootOrigin::Explicit), EngineOutcome::NotStarted);
  // A start that fails at once leaves nothing to wait for, so no probe or sleep follows it.
  EXPECT_EQ(system.events.back(), serve_line());
  EXPECT_THAT(dialog_texts(),
              ElementsAre(StartsWith("The Velmo Quillanthorpe engine did not start.")));
}

TEST_F(SuperviseEngine, LogFolderThatCannotBeMadeDiscardsTheOutput) {
  serve_starts_listening();
  // The log is optional: without its folder the engine still starts, with no log path, and no box
  // appears.
  system.folders_fail = true;
  EXPECT_EQ(supervise(RootOrigin::Explicit), EngineOutcome::Running);
  EXPECT_THAT(system.detached_logs, ElementsAre(std::nullopt));
  EXPECT_THAT(host.dialogs, IsEmpty());
}

TEST_F(SuperviseEngine, MissingGitShowsTheDialogAndEndsWhateverTheAnswer) {
  for (const auto answer : {platform::DialogAnswer::Ok, platform::DialogAnswer::Cancel}) {
    // The second round needs a fresh host and an empty event list, or the dialog and steps of the
    // first would be counted again.
    host = FakeShellHost{};
    host.resources = "/app";
    host.answer = answer;
    system.events.clear();
    system.on_run_discarding = [](const auto&) -> platform::Result<int> {
      return platform::fail(platform::Error::Code::NotFound, "no git");
    };
    EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::EndProgram);
    EXPECT_THAT(system.events, ElementsAre(kProbe, kGit));
    ASSERT_EQ(host.dialogs.size(), 1u);
    const auto& dialog = host.dialogs[0];
    EXPECT_EQ(dialog.title, "Velmo Quillanthorpe needs Git");
    EXPECT_EQ(dialog.text,
              "Velmo Quillanthorpe keeps the history of every project with Git, which is not "
              "installed on this PC.\n\nInstall Git for Windows (free), then open Velmo "
              "Quillanthorpe again. Open the download page now?");
    EXPECT_EQ(dialog.kind, platform::MessageKind::Warning);
    EXPECT_EQ(dialog.ok_label, "Open download page");
    EXPECT_EQ(dialog.cancel_label, "Close");
    if (answer == platform::DialogAnswer::Ok)
      EXPECT_THAT(host.opened, ElementsAre("https://git-scm.com/download/win"));
    else
      EXPECT_THAT(host.opened, IsEmpty());
  }
}

TEST_F(SuperviseEngine, GitThatExitsNonZeroCountsAsMissing) {
  // Git did start here, but just an exit code of 0 counts as installed.
  system.on_run_discarding = [](const auto&) -> platform::Result<int> { return 128; };
  EXPECT_EQ(supervise(RootOrigin::Explicit), EngineOutcome::EndProgram);
  // Probes are not commands, so the first entry is the Git check. It has no environment list of
  // its own, unlike the engine's command, which carries a full one.
  const auto& git = system.commands.at(0);
  EXPECT_EQ(git.input, platform::StandardInput::Inherit);
  EXPECT_EQ(git.environment, std::nullopt);
}

TEST_F(SuperviseEngine, MissingEngineFilesEndWithTheBoxBeforeAnyProbe) {
  system.files.erase("/app/bundle/engine/quillanthorpe.mjs");
  EXPECT_EQ(supervise(RootOrigin::Default), EngineOutcome::EndProgram);
  // The files are looked for first, so without them not even a running engine would be noticed.
  EXPECT_THAT(system.events, IsEmpty());
  EXPECT_THAT(dialog_texts(),
              ElementsAre("Velmo Quillanthorpe is missing its engine files. Reinstall it from the "
                          "installer."));
  EXPECT_EQ(host.dialogs[0].kind, platform::MessageKind::Error);
}

}  // namespace
}  // namespace velmo_quillanthorpe
