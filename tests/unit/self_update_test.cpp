// An update from end to end, for both ways the program is installed on Linux.
// This test's executable also plays the program being updated ("old": it
// runs install_update against the loopback server and must end with exit
// code 0) and the updated program that the install starts ("new": it writes
// down how it was started). As an AppImage it is found by $APPIMAGE; in a
// plain folder it runs from a copy of itself inside that folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "src/main/program_files.h"
#include "src/main/update_commands.h"
#include "src/platform/fake/app.h"
#include "src/platform/system.h"
#include "support/appimage.h"
#include "support/loopback_http_server.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

extern char** environ;

namespace velmo_quillanthorpe {
namespace {

constexpr const char* kRole = "VQ_SELF_UPDATE_ROLE";
// The step of a folder install at which the old program is cut short.
constexpr const char* kEndAt = "VQ_SELF_UPDATE_END_AT";
constexpr int kCutShort = 9;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

[[noreturn]] void play_old_program() {
  ::setenv(kRole, "new", 1);  // what the updated program will see
  platform::AppContext context;
  context.product_name = "Velmo Quillanthorpe";
  context.version = "0.2.0";
  context.plugin_config["updater"] = {{"endpoints", {env("VQ_SELF_UPDATE_ENDPOINT")}},
                                      {"pubkey", env("VQ_SELF_UPDATE_PUBKEY")},
                                      {"windows", {{"installMode", "passive"}}}};
  platform::FakeApp app(platform::AppSpec{}, std::move(context));
  UpdaterInputs inputs = updater_inputs(app);
  const std::string end_at = env(kEndAt);
  inputs.hooks.install.step_done = [end_at](std::string_view step) {
    if (step == end_at) std::_Exit(kCutShort);  // as if the power went
  };
  auto installed = install_update(inputs, *platform::make_system());
  std::fprintf(stderr, "install_update returned: %s\n",
               installed ? "without ending" : installed.error().message.c_str());
  std::_Exit(3);
}

[[noreturn]] void play_new_program() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  for (auto& c : args) c = c == '\0' ? ' ' : c;
  test_support::write_file(env("VQ_SELF_UPDATE_MARKER"), "exe=" + self.string() + "\nargs=" + args);
  std::_Exit(0);
}

// Runs before main when the executable is started in one of the two roles.
const bool g_played_a_role = [] {
  std::string role = env(kRole);
  if (role == "old") play_old_program();
  if (role == "new") play_new_program();
  return false;
}();

// Starts `program` (this executable or a copy of it) with `settings` added
// to the environment and waits for it.
int run(const std::filesystem::path& program, const std::vector<std::string>& settings) {
  std::vector<std::string> environment(settings);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = "old-program", arg1 = "--from-the-old-program";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The started program writes its marker on its own time, after the old one ended.
std::string marker_text(const std::filesystem::path& marker) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!test_support::read_file(marker).ends_with(' ') &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return test_support::read_file(marker);
}

std::map<std::string, std::string> files_below(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] =
          test_support::read_file(entry.path());
  return files;
}

std::vector<std::string> names_beside(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path()))
    if (entry.path() != folder) names.push_back(entry.path().filename().string());
  return names;
}

class SelfUpdate : public testing::Test {
 protected:
  void SetUp() override { keys = test_support::minisign_generate(dir.path(), "release"); }

  // Offers `update`, signed, as release 0.3.0 under the platform key `kind`.
  void offer(const std::string& update, const std::string& kind) {
    auto payload = dir.path() / "payload";
    test_support::write_file(payload, update);
    server.route("/download/update", {200, "OK", update});
    nlohmann::json manifest = {
        {"version", "0.3.0"},
        {"platforms",
         {{"linux-x86_64-" + kind,
           {{"url", server.url("/download/update")},
            {"signature", test_support::minisign_sign(keys, payload,
                                                      test_support::MinisignMode::Prehashed)}}}}}};
    server.route("/download/latest.json", {200, "OK", manifest.dump()});
  }

  std::vector<std::string> settings(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> all = {
        std::string(kRole) + "=old",
        "VQ_SELF_UPDATE_ENDPOINT=" + server.url("/download/latest.json"),
        "VQ_SELF_UPDATE_PUBKEY=" + keys.public_key_base64,
        "VQ_SELF_UPDATE_MARKER=" + marker.string(),
        "LOCALAPPDATA=" + (dir.path() / "appdata").string()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }

  std::string update_log() const {
    return test_support::read_file(dir.path() / "appdata/Velmo Quillanthorpe/update.log");
  }

  TempDir dir;
  test_support::LoopbackHttpServer server;
  test_support::MinisignKeys keys;
  std::filesystem::path marker = dir.path() / "started";
  const std::string self = test_support::read_file("/proc/self/exe");
};

TEST_F(SelfUpdate, AnAppImageIsReplacedByTheNewOneWhichStartsAndTheOldOneExitsZero) {
  const std::string update = test_support::as_appimage(self);
  offer(update, "appimage");
  // The user starts the AppImage through a link; the file itself is replaced.
  std::filesystem::create_directories(dir.path() / "Applications");
  std::filesystem::create_directories(dir.path() / "bin");
  auto program = dir.path() / "Applications/Velmo_Quillanthorpe.AppImage";
  auto link = dir.path() / "bin/velmo-quillanthorpe";
  test_support::write_file(program, "#!/bin/sh\nexit 7\n");
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  std::filesystem::create_symlink(program, link);

  EXPECT_EQ(run("/proc/self/exe", settings({"APPIMAGE=" + link.string()})), 0);
  EXPECT_EQ(marker_text(marker),
            "exe=" + program.string() + "\nargs=" + program.string() + " --from-the-old-program ");
  EXPECT_EQ(test_support::read_file(program), update);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(names_beside(program), std::vector<std::string>{});
  EXPECT_NE(update_log().find(" install: 0.3.0 started from the app's button\n"), std::string::npos)
      << update_log();
  EXPECT_EQ(update_log().find("install failed"), std::string::npos) << update_log();
}

// A program installed as a plain folder: launcher, window program, engine and
// web files.
class FolderUpdate : public SelfUpdate {
 protected:
  void SetUp() override {
    SelfUpdate::SetUp();
    std::filesystem::create_directories(folder / "bundle/engine/dist");
    install_program_file(kLauncherFile, self);  // the old launcher runs too
    install_program_file(kWindowProgramFile, self);
    test_support::write_file(folder / "bundle/engine/quillanthorpe.mjs", "old engine");
    test_support::write_file(folder / "bundle/engine/old-only.mjs", "only in the old program");
    test_support::write_file(folder / "bundle/engine/dist/index.html", "old web");
    old_files = files_below(folder);
  }

  void install_program_file(std::string_view name, const std::string& bytes) {
    test_support::write_file(folder / name, bytes);
    std::filesystem::permissions(folder / name, std::filesystem::perms(0755));
  }

  // The whole new program as a ZIP, the way a release of the folder is made.
  std::string release(const std::vector<std::string>& leave_out = {}) const {
    std::vector<test_support::ZipFileEntry> entries = {
        {std::string(kLauncherFile), self, 0755},
        {std::string(kWindowProgramFile), "#!/bin/sh\nexit 0\n", 0755},
        {"bundle/engine/quillanthorpe.mjs", "new engine", 0644},
        {"bundle/engine/dist/index.html", "new web", 0644},
    };
    std::erase_if(entries, [&](const auto& entry) {
      return std::find(leave_out.begin(), leave_out.end(), entry.name) != leave_out.end();
    });
    return test_support::make_unix_zip(entries);
  }

  std::map<std::string, std::string> new_files() const {
    return {{std::string(kLauncherFile), self},
            {std::string(kWindowProgramFile), "#!/bin/sh\nexit 0\n"},
            {"bundle/engine/quillanthorpe.mjs", "new engine"},
            {"bundle/engine/dist/index.html", "new web"}};
  }

  // The old program, run from the folder as the launcher starts it.
  int run_old(const std::vector<std::string>& extra = {}) {
    return run(folder / kWindowProgramFile, settings(extra));
  }

  // Whether the folder's launcher starts (it writes the marker).
  bool launcher_starts() {
    std::filesystem::remove(marker);
    return run(folder / kLauncherFile,
               {std::string(kRole) + "=new", "VQ_SELF_UPDATE_MARKER=" + marker.string()}) == 0 &&
           marker_text(marker).starts_with("exe=" + (folder / kLauncherFile).string() + "\n");
  }

  const std::filesystem::path folder = dir.path() / "Velmo Quillanthorpe";
  std::map<std::string, std::string> old_files;
};

TEST_F(FolderUpdate, TheWholeFolderIsReplacedAndTheNewLauncherStarts) {
  offer(release(), "folder");
  EXPECT_EQ(run_old(), 0);
  const std::string launcher = (folder / kLauncherFile).string();
  EXPECT_EQ(marker_text(marker),
            "exe=" + launcher + "\nargs=" + launcher + " --from-the-old-program ");
  // Every file is the new program's, and what only the old one had is gone.
  EXPECT_EQ(files_below(folder), new_files());
  for (const auto& name : names_beside(folder))
    EXPECT_FALSE(name.starts_with(".Velmo Quillanthorpe.")) << name;
  EXPECT_NE(update_log().find(" install: 0.3.0 started from the app's button\n"), std::string::npos)
      << update_log();
}

// Cut short before the folders trade places, the old program is as it was
// and starts; the next update removes what was left beside it. Cut short
// after, the new program is whole.
TEST_F(FolderUpdate, AnUpdateCutShortLeavesAWholeProgram) {
  offer(release(), "folder");
  EXPECT_EQ(run_old({std::string(kEndAt) + "=staged"}), kCutShort);
  EXPECT_EQ(files_below(folder), old_files);
  EXPECT_TRUE(launcher_starts());

  EXPECT_EQ(run_old({std::string(kEndAt) + "=swapped"}), kCutShort);
  EXPECT_EQ(files_below(folder), new_files());
  EXPECT_TRUE(launcher_starts());
}

TEST_F(FolderUpdate, TheNextUpdateRemovesWhatAnInterruptedOneLeft) {
  offer(release(), "folder");
  EXPECT_EQ(run_old({std::string(kEndAt) + "=staged"}), kCutShort);
  std::size_t left = 0;
  for (const auto& name : names_beside(folder)) left += name.starts_with(".Velmo Quillanthorpe.");
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(run_old(), 0);
  EXPECT_EQ(files_below(folder), new_files());
  for (const auto& name : names_beside(folder))
    EXPECT_FALSE(name.starts_with(".Velmo Quillanthorpe.")) << name;
}

TEST_F(FolderUpdate, AnUpdateThatIsNotAWholeProgramIsRefused) {
  const struct {
    const char* name;
    std::string update;
    std::string kind;
    std::string error;
  } cases[] = {
      {"no window program", release({std::string(kWindowProgramFile)}), "folder",
       "the update is not a whole program: it has no velmo-quillanthorpe-window"},
      {"no web files", release({"bundle/engine/dist/index.html"}), "folder",
       "the update is not a whole program: it has no bundle/engine/dist/index.html"},
      {"an AppImage", test_support::as_appimage(self), "folder",
       "the update is not a ZIP of the program's folder"},
  };
  for (const auto& c : cases) {
    offer(c.update, c.kind);
    EXPECT_EQ(run_old(), 3) << c.name;
    EXPECT_EQ(files_below(folder), old_files) << c.name;
    EXPECT_NE(update_log().find("install failed: " + c.error + "\n"), std::string::npos)
        << c.name << ": " << update_log();
    for (const auto& name : names_beside(folder))
      EXPECT_FALSE(name.starts_with(".Velmo Quillanthorpe.")) << c.name << ": " << name;
  }
}

}  // namespace
}  // namespace velmo_quillanthorpe
