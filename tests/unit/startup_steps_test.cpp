/*
 * Drives the start-up steps against a fake app and a fake system. Each test scripts the answers of
 * the fakes, calls a step and then reads what was recorded: exit codes, dialogs, opened addresses
 * or system events. The steps without a display take no app, so their text goes to two string
 * streams instead. The data root is a real temporary folder, because some tests put a token file
 * in it.
 */
#include "src/main/startup_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/main/no_display.h"
#include "src/platform/fake/app.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Every test starts from an installation with both engine files present and an explicit data root,
// then changes just the part it is about.
class StartupSteps : public testing::Test {
 protected:
  StartupSteps() {
    app.script.resource_dir = "/opt/vq";
    system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
    system.own_folder = "/opt/vq";
    system.variables["QUILLANTHORPE_ROOT"] = root.path().string();
  }

  TempDir root;
  platform::FakeApp app{{}, {}};
  platform::FakeSystem system;
};

TEST_F(StartupSteps, TheResolvedRootIsManagedOnceAndNeverReplaced) {
  const auto resolved = setup_data_root(app, system);
  EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
  // The variable now names another folder, so a second call that overwrote the managed state would
  // fail the check below.
  system.variables["QUILLANTHORPE_ROOT"] = "/elsewhere";
  (void)setup_data_root(app, system);
  EXPECT_EQ(app.state<RootState>().root, root.path());
}

TEST_F(StartupSteps, MissingEngineFilesAskForExitCodeOne) {
  // With no entries left, both engine files are missing; the result is EndProgram together with a
  // dialog and exit code 1.
  system.entries.clear();
  EXPECT_EQ(setup_engine(app, system, {"/r", RootOrigin::Default}), EngineOutcome::EndProgram);
  EXPECT_THAT(app.exit_codes, ElementsAre(1));
  ASSERT_EQ(app.dialogs_shown.size(), 1u);
  EXPECT_EQ(app.dialogs_shown[0].title, "Velmo Quillanthorpe");
}

TEST_F(StartupSteps, GitDialogDownloadButtonOpensThePageAndStillEnds) {
  app.script.dialog_answers = {platform::DialogAnswer::Ok};
  // A command that runs but ends with code 1 leads to the Git dialog; the Ok answer queued above
  // stands for its download button.
  system.on_run_discarding = [](const auto&) -> platform::Result<int> { return 1; };
  EXPECT_EQ(setup_engine(app, system, {"/r", RootOrigin::Default}), EngineOutcome::EndProgram);
  EXPECT_THAT(app.urls_opened, ElementsAre("https://git-scm.com/download/win"));
  EXPECT_THAT(app.exit_codes, ElementsAre(1));
}

TEST_F(StartupSteps, EngineThatDidNotStartLetsStartUpGoOn) {
  // Unlike EndProgram, NotStarted comes with a dialog but without an exit code, so the caller can
  // carry on.
  EXPECT_EQ(setup_engine(app, system, {"/r", RootOrigin::Explicit}), EngineOutcome::NotStarted);
  EXPECT_THAT(app.exit_codes, IsEmpty());
  EXPECT_EQ(app.dialogs_shown.size(), 1u);
}

TEST_F(StartupSteps, WithoutADisplayThePrintedAddressCarriesTheToken) {
  std::filesystem::create_directories(root.path() / ".quillanthorpe");
  // The blanks and the line break around the token must not reach the address, which carries
  // qt_secret alone.
  std::ofstream(root.path() / ".quillanthorpe" / "local_token") << "  qt_secret\n";
  system.on_probe = [](std::uint16_t port) { return port == 47821; };
  std::ostringstream out, err;
  EXPECT_EQ(run_without_display(system, out, err), 0);
  EXPECT_EQ(out.str(),
            "Velmo Quillanthorpe found no display; open "
            "http://127.0.0.1:47821/app/#token=qt_secret in a browser.\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_THAT(system.events, ElementsAre("probe 47821 300"));
}

// The address would lead the user's browser to that program, with whatever
// the browser keeps for the engine's origin: none is printed.
TEST_F(StartupSteps, WithoutADisplayAnotherUsersListenerGetsNoAddress) {
  std::filesystem::create_directories(root.path() / ".quillanthorpe");
  std::ofstream(root.path() / ".quillanthorpe" / "local_token") << "qt_secret\n";
  system.on_probe = [](std::uint16_t) { return true; };
  // The port answers here too, but its listener belongs to another user, and that turns the result
  // into 1. The token file exists so that the search for qt_secret in the error text has something
  // to catch.
  system.on_listener_owner = [](std::uint16_t) { return platform::ListenerOwner::OtherUser; };
  std::ostringstream out, err;
  EXPECT_EQ(run_without_display(system, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), testing::StartsWith("Velmo Quillanthorpe: Another program is using the "
                                             "Quillanthorpe engine's port 47821"));
  EXPECT_EQ(err.str().find("qt_secret"), std::string::npos);
}

TEST_F(StartupSteps, WithoutADisplayTheDialogsGoToTheTerminal) {
  system.on_run_discarding = [](const auto&) -> platform::Result<int> { return 1; };
  std::ostringstream out, err;
  EXPECT_EQ(run_without_display(system, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), testing::StartsWith("Velmo Quillanthorpe needs Git: "));

  // Now the command succeeds but the engine does not start: the dialog's text goes to the error
  // stream, the result is 0 and the address is still printed, without #token because this test
  // writes no token file.
  system.on_run_discarding = [](const auto&) -> platform::Result<int> { return 0; };
  std::ostringstream out2, err2;
  EXPECT_EQ(run_without_display(system, out2, err2), 0);
  EXPECT_THAT(err2.str(), testing::HasSubstr("engine did not start"));
  EXPECT_EQ(
      out2.str(),
      "Velmo Quillanthorpe found no display; open http://127.0.0.1:47821/app/ in a browser.\n");
}

}  // namespace
}  // namespace velmo_quillanthorpe
