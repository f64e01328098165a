// An update from end to end: this test's executable also plays the program
// being updated ("old": an AppImage, by $APPIMAGE, that runs install_update
// against the loopback server and must end with exit code 0) and the updated
// program that the install starts ("new": it reports how it was started).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "src/main/update_commands.h"
#include "src/platform/fake/app.h"
#include "src/platform/system.h"
#include "support/loopback_http_server.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"

extern char** environ;

namespace velmo_quillanthorpe {
namespace {

constexpr const char* kRole = "VQ_SELF_UPDATE_ROLE";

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
  std::string reason = install_update(app, *platform::make_system());
  std::fprintf(stderr, "install_update returned: %s\n", reason.c_str());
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

int run_old_program(const std::vector<std::string>& settings) {
  std::vector<std::string> environment(settings);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = "old-program", arg1 = "--from-the-old-program";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SelfUpdate, ASignedUpdateReplacesTheProgramStartsItAndTheOldOneExitsZero) {
  TempDir dir;
  test_support::LoopbackHttpServer server;
  auto keys = test_support::minisign_generate(dir.path(), "release");
  auto payload = dir.path() / "payload";
  const std::string update = test_support::read_file("/proc/self/exe");
  test_support::write_file(payload, update);
  server.route("/download/Velmo_Quillanthorpe_0.3.0.AppImage", {200, "OK", update});
  nlohmann::json manifest = {
      {"version", "0.3.0"},
      {"platforms",
       {{"linux-x86_64-appimage",
         {{"url", server.url("/download/Velmo_Quillanthorpe_0.3.0.AppImage")},
          {"signature",
           test_support::minisign_sign(keys, payload, test_support::MinisignMode::Prehashed)}}}}}};
  server.route("/download/latest.json", {200, "OK", manifest.dump()});

  // The user starts the AppImage through a link; the file itself is replaced.
  std::filesystem::create_directories(dir.path() / "Applications");
  std::filesystem::create_directories(dir.path() / "bin");
  auto program = dir.path() / "Applications/Velmo_Quillanthorpe.AppImage";
  auto link = dir.path() / "bin/velmo-quillanthorpe";
  test_support::write_file(program, "#!/bin/sh\nexit 7\n");
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  std::filesystem::create_symlink(program, link);
  auto marker = dir.path() / "started";

  int code =
      run_old_program({std::string(kRole) + "=old",
                       "VQ_SELF_UPDATE_ENDPOINT=" + server.url("/download/latest.json"),
                       "VQ_SELF_UPDATE_PUBKEY=" + keys.public_key_base64,
                       "APPIMAGE=" + link.string(), "VQ_SELF_UPDATE_MARKER=" + marker.string(),
                       "LOCALAPPDATA=" + (dir.path() / "appdata").string()});
  EXPECT_EQ(code, 0);

  for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(test_support::read_file(marker),
            "exe=" + program.string() + "\nargs=" + program.string() + " --from-the-old-program ");
  EXPECT_EQ(test_support::read_file(program), update);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::string log = test_support::read_file(dir.path() / "appdata/Velmo Quillanthorpe/update.log");
  EXPECT_NE(log.find(" install: 0.3.0 started from the app's button\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("install failed"), std::string::npos) << log;
}

}  // namespace
}  // namespace velmo_quillanthorpe
