/*
 * Checks how the engine's Node program and script are located and how the command that runs them
 * is put together. Files and variables come from a fake system and the resource folder from a fake
 * host, so paths can be compared exactly without touching the disk.
 */
#include <gtest/gtest.h>

#include "src/main/engine/command.h"
#include "src/main/engine/files.h"
#include "src/platform/fake/system.h"
#include "tests/unit/support/fake_shell_host.h"

namespace velmo_quillanthorpe {
namespace {

// The prefix goes only when a drive letter and colon follow. Cutting it from
// `\\?\UNC\server\share` would leave `UNC\server\share`, a relative path, so that form stays as it
// is.
TEST(WithoutVerbatimPrefix, DropsItOnlyFromDrivePaths) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(\\?\C:\Program Files\VQ)", R"(C:\Program Files\VQ)"},
      {R"(\\?\C:)", R"(C:)"},
      {R"(\\?\UNC\server\share\VQ)", R"(\\?\UNC\server\share\VQ)"},
      {R"(\\?\C)", R"(\\?\C)"},
      {R"(C:\Program Files\VQ)", R"(C:\Program Files\VQ)"},
      {"/opt/vq", "/opt/vq"},
      {"", ""},
  };
  for (const auto& [folder, expected] : cases) EXPECT_EQ(without_verbatim_prefix(folder), expected);
}

class FindEngineFiles : public testing::Test {
 protected:
  FindEngineFiles() {
    host.resources = "/opt/vq";
    system.variables["LOCALAPPDATA"] = "/home/u/local";
  }
  FakeShellHost host;
  platform::FakeSystem system;
};

TEST_F(FindEngineFiles, BundleBesideTheProgram) {
  system.entries = {"/opt/vq/bundle/node/node", "/opt/vq/bundle/engine/quillanthorpe.mjs"};
  const auto paths = find_engine_files(host, system);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->node, "/opt/vq/bundle/node/node");
  EXPECT_EQ(paths->script, "/opt/vq/bundle/engine/quillanthorpe.mjs");
}

// The bundle is used as a pair or not at all: with its script missing, the bundled Node is dropped
// too and plain `node` is named instead.
TEST_F(FindEngineFiles, BundledNodeWithoutItsScriptFallsBackToTheInstalledScript) {
  system.entries = {"/opt/vq/bundle/node/node",
                    "/home/u/local/Programs/VelmoQuillanthorpe/quillanthorpe.mjs"};
  const auto paths = find_engine_files(host, system);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->node, "node");
  EXPECT_EQ(paths->script, "/home/u/local/Programs/VelmoQuillanthorpe/quillanthorpe.mjs");
}

TEST_F(FindEngineFiles, NoResourceFolderUsesTheFallbackUnderTheXdgDataFolder) {
  host.resources.reset();
  system.variables.erase("LOCALAPPDATA");
  system.variables["HOME"] = "/home/u";
  system.entries = {"/home/u/.local/share/Programs/VelmoQuillanthorpe/quillanthorpe.mjs"};
  const auto paths = find_engine_files(host, system);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->script, "/home/u/.local/share/Programs/VelmoQuillanthorpe/quillanthorpe.mjs");
}

// A bundled script without the bundled Node does not count, and no installed script exists.
TEST_F(FindEngineFiles, NothingInstalled) {
  system.entries = {"/opt/vq/bundle/engine/quillanthorpe.mjs"};
  EXPECT_FALSE(find_engine_files(host, system));
}

// Old entries for the root are removed in whatever letter case, and the new one is added at the
// end. The name must match in full, so `QUILLANTHORPE_ROOTS` stays, and bytes that are not UTF-8
// pass through unchanged.
TEST(EngineCommand, InheritsTheEnvironmentWithTheRootReplacedInAnyLetterCase) {
  platform::FakeSystem system;
  system.variables = {{"PATH", "/usr/bin"}, {"QUILLANTHORPE_ROOT", "/old"}};
  system.raw_environment = {"Quillanthorpe_Root=/older", "QUILLANTHORPE_ROOTS=/kept",
                            "LANG=C.UTF-8", "BYTES=\xFF"};
  const auto command = engine_command({"/n/node", "/e/q.mjs"}, "/data/root", system);
  EXPECT_EQ(command.program, "/n/node");
  EXPECT_EQ(command.args, std::vector<std::string>{"/e/q.mjs"});
  EXPECT_EQ(command.input, platform::StandardInput::Null);
  EXPECT_EQ(command.environment,
            (std::vector<std::string>{"PATH=/usr/bin", "QUILLANTHORPE_ROOTS=/kept", "LANG=C.UTF-8",
                                      "BYTES=\xFF", "QUILLANTHORPE_ROOT=/data/root"}));
}

}  // namespace
}  // namespace velmo_quillanthorpe
