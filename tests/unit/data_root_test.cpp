/*
 * Checks in which order the sources of the data root are tried and whether the result counts as
 * explicit or default. The order is the root variable, the locator file, a default base that holds
 * `config.toml`, and last a folder under the user's profile. A test sets variables and writes
 * files below a private temporary folder, then calls `resolve`, which reads the real environment
 * and file system.
 */
#include "src/main/data_root.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

namespace fs = std::filesystem;

// Has to name each variable the resolution reads; one left out would let the settings of the
// machine running the tests decide the result.
constexpr const char* kVariables[] = {
    "QUILLANTHORPE_ROOT",         "QUILLANTHORPE_LOCATOR", "LOCALAPPDATA", "XDG_DATA_HOME",
    "QUILLANTHORPE_DEFAULT_ROOT", "USERPROFILE",           "HOME"};

// Runs the real Linux system services against a private temporary tree, with
// every variable of the resolution cleared first.
class ResolveDataRoot : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) unsetenv(name);
  }

  fs::path at(const std::string& relative) const { return m_temp.path() / relative; }

  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories(at(relative).parent_path());
    std::ofstream(at(relative), std::ios::binary) << text;
  }

  static void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

  ResolvedRoot resolve() const { return resolve_data_root(*m_system); }

 private:
  TempDir m_temp;
  std::unique_ptr<platform::System> m_system = platform::make_system();
};

// Both sources are usable here, so the result shows that the variable wins over the locator.
TEST_F(ResolveDataRoot, RootVariableComesFirstAndIsExplicit) {
  set("QUILLANTHORPE_ROOT", "/somewhere/else");
  write("locator.toml", "root = \"/from/locator\"\n");
  set("QUILLANTHORPE_LOCATOR", at("locator.toml"));
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, "/somewhere/else");
  EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
}

TEST_F(ResolveDataRoot, EmptyRootVariableGivesAnEmptyExplicitRoot) {
  set("QUILLANTHORPE_ROOT", "");
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, "");
  EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
}

// The byte 0xFF never occurs in valid UTF-8, so the value is passed over and the locator is used.
TEST_F(ResolveDataRoot, RootVariableThatIsNotUnicodeCountsAsUnset) {
  set("QUILLANTHORPE_ROOT", "/bad\xFF");
  write("locator.toml", "root = \"/from/locator\"\n");
  set("QUILLANTHORPE_LOCATOR", at("locator.toml"));
  EXPECT_EQ(resolve().root, "/from/locator");
}

TEST_F(ResolveDataRoot, LocatorNamedByItsVariable) {
  write("my.toml", "# written by init\nroot = \"/from/locator\"\n");
  set("QUILLANTHORPE_LOCATOR", at("my.toml"));
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, "/from/locator");
  EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
}

// A locator that is named but missing is not replaced by the default one: the usable file under
// LOCALAPPDATA is ignored and the search goes on to the profile folder.
TEST_F(ResolveDataRoot, MissingNamedLocatorSkipsTheLocatorSourceEntirely) {
  set("QUILLANTHORPE_LOCATOR", at("missing.toml"));
  set("LOCALAPPDATA", at("local"));
  write("local/VelmoQuillanthorpe/locator.toml", "root = \"/default/locator\"\n");
  set("USERPROFILE", at("profile"));
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, at("profile/Quillanthorpe"));
  EXPECT_EQ(resolved.origin, RootOrigin::Default);
}

TEST_F(ResolveDataRoot, DefaultLocatorUnderLocalAppData) {
  set("LOCALAPPDATA", at("local"));
  write("local/VelmoQuillanthorpe/locator.toml", "root = \"/default/locator\"\n");
  EXPECT_EQ(resolve().root, "/default/locator");
}

TEST_F(ResolveDataRoot, UnsetLocalAppDataFallsBackToTheXdgDataFolders) {
  write("xdg/VelmoQuillanthorpe/locator.toml", "root = \"/xdg/locator\"\n");
  write("home/.local/share/VelmoQuillanthorpe/locator.toml", "root = \"/home/locator\"\n");
  set("HOME", at("home"));
  // Without XDG_DATA_HOME the folder is `.local/share` under HOME; once the variable is set below,
  // it wins although the other file still exists.
  EXPECT_EQ(resolve().root, "/home/locator");
  set("XDG_DATA_HOME", at("xdg"));
  EXPECT_EQ(resolve().root, "/xdg/locator");
}

TEST_F(ResolveDataRoot, UnusableLocatorFilesAreSkipped) {
  set("QUILLANTHORPE_DEFAULT_ROOT", at("base"));
  write("base/config.toml", "");
  set("QUILLANTHORPE_LOCATOR", at("locator.toml"));
  // Invalid UTF-8, a single-quoted value and an empty file are refused alike; further down a
  // folder in the file's place is too.
  for (const std::string text : {"root = \"/a\xFF\"\n", "root = '/a'\n", ""}) {
    write("locator.toml", text);
    EXPECT_EQ(resolve().root, at("base")) << text;
  }
  fs::remove(at("locator.toml"));
  fs::create_directories(at("locator.toml"));
  EXPECT_EQ(resolve().root, at("base"));
}

TEST_F(ResolveDataRoot, DefaultBaseNeedsConfigTomlOfAnyKind) {
  set("QUILLANTHORPE_DEFAULT_ROOT", at("base"));
  set("USERPROFILE", at("profile"));
  fs::create_directories(at("base"));
  EXPECT_EQ(resolve().root, at("profile/Quillanthorpe"));

  // Only the existence of the name counts, so a folder called `config.toml` is enough.
  fs::create_directories(at("base/config.toml"));
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, at("base"));
  EXPECT_EQ(resolved.origin, RootOrigin::Default);
}

TEST_F(ResolveDataRoot, EmptyDefaultBaseLooksForConfigTomlInTheWorkingFolder) {
  set("QUILLANTHORPE_DEFAULT_ROOT", "");
  write("cwd/config.toml", "");
  // The working folder belongs to the whole process, so it is put back before the checks, ahead of
  // later tests.
  const fs::path before = fs::current_path();
  fs::current_path(at("cwd"));
  const auto resolved = resolve();
  fs::current_path(before);
  EXPECT_EQ(resolved.root, "");
  EXPECT_EQ(resolved.origin, RootOrigin::Default);
}

// USERPROFILE wins over HOME when it is usable. Invalid text counts as unset and falls back to
// HOME, but an empty value counts as set and gives the relative path `Quillanthorpe`.
TEST_F(ResolveDataRoot, LastResortUnderTheProfileFolder) {
  set("QUILLANTHORPE_DEFAULT_ROOT", at("no-base"));
  set("HOME", at("home"));
  EXPECT_EQ(resolve().root, at("home/Quillanthorpe"));
  set("USERPROFILE", "/bad\xFF");
  EXPECT_EQ(resolve().root, at("home/Quillanthorpe"));
  set("USERPROFILE", at("profile"));
  EXPECT_EQ(resolve().root, at("profile/Quillanthorpe"));
  set("USERPROFILE", "");
  EXPECT_EQ(resolve().root, "Quillanthorpe");
}

// With neither variable the path is `./Quillanthorpe`, not the bare name that an empty USERPROFILE
// gives.
TEST_F(ResolveDataRoot, LastResortIsRelativeWithoutAnyProfile) {
  set("QUILLANTHORPE_DEFAULT_ROOT", at("no-base"));
  const auto resolved = resolve();
  EXPECT_EQ(resolved.root, fs::path(".") / "Quillanthorpe");
  EXPECT_EQ(resolved.origin, RootOrigin::Default);
}

}  // namespace
}  // namespace velmo_quillanthorpe
