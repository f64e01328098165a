// The real shell code against the real engine stand-in: started on a free
// port with a default root, set up by `init`, found by the probe afterwards.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "src/main/data_root.h"
#include "src/main/engine/supervisor.h"
#include "src/main/locator.h"
#include "tests/unit/support/fake_shell_host.h"
#include "tests/unit/support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

namespace fs = std::filesystem;

// The address is zeroed, so `bind` asks for port 0 and the kernel picks a free one, which
// `getsockname` reads back. Closing the socket leaves the port for the engine.
std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The ids of the engines started from `script`: processes whose second
// command-line argument is exactly that (non-empty) path.
std::vector<pid_t> engines_running(const fs::path& script) {
  std::vector<pid_t> ids;
  // `TearDown` also runs after a skipped `SetUp`, when the script path is still empty; nothing may
  // match then, as the matches are killed.
  if (script.empty()) return ids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end while the list is read. Its file then gives no arguments and the entry is
    // passed over.
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    // The kernel ends each argument with a zero byte, so that is the separator here.
    for (std::string arg; std::getline(file, arg, '\0');) args.push_back(arg);
    if (args.size() >= 2 && args[1] == script.string()) ids.push_back(std::stoi(name));
  }
  return ids;
}

class EngineStandIn : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path engine = fs::path(VQ_SOURCE_DIR) / "engine";
    if (!fs::exists(engine / "quillanthorpe.mjs")) GTEST_SKIP() << "no engine stand-in yet";
    const auto node = m_system->find_program("node");
    if (!node) GTEST_SKIP() << "no node on the search path";

    // An installed program's resource folder, with links to this tree.
    fs::create_directories(at("app/bundle/node"));
    // The links give the script a path inside this test's own temporary folder. `engines_running`
    // compares that path, so engines started from elsewhere are neither counted nor killed.
    fs::create_symlink(*node, at("app/bundle/node/node"));
    fs::create_symlink(engine, at("app/bundle/engine"));
    m_host.resources = at("app");
    m_script = at("app/bundle/engine/quillanthorpe.mjs");

    setenv("LOCALAPPDATA", at("local").c_str(), 1);
    setenv("HOME", at("home").c_str(), 1);
    // These would otherwise take precedence over the HOME set above and lead the test out of its
    // temporary folder.
    for (const char* name : {"QUILLANTHORPE_ROOT", "QUILLANTHORPE_LOCATOR", "USERPROFILE",
                             "QUILLANTHORPE_DEFAULT_ROOT", "XDG_DATA_HOME"})
      unsetenv(name);
  }

  void TearDown() override {
    // The engine is started detached and outlives the call that started it, so it has to be
    // stopped here, before the temporary folder is destroyed with the members.
    for (const pid_t id : engines_running(m_script)) kill(id, SIGTERM);
  }

  fs::path at(const std::string& relative) const { return m_temp.path() / relative; }

  TempDir m_temp;
  std::unique_ptr<platform::System> m_system = platform::make_system();
  FakeShellHost m_host;
  fs::path m_script;
};

TEST_F(EngineStandIn, DefaultRootIsSetUpServedAndFoundAgain) {
  const std::uint16_t port = free_port();
  const ResolvedRoot first = resolve_data_root(*m_system);
  ASSERT_EQ(first.root, at("home/Quillanthorpe"));
  ASSERT_EQ(first.origin, RootOrigin::Default);

  ASSERT_EQ(supervise_engine(m_host, *m_system, first, port), EngineOutcome::Running);
  EXPECT_THAT(m_host.dialogs, testing::IsEmpty());
  EXPECT_TRUE(probe_engine(*m_system, port));
  EXPECT_THAT(engines_running(m_script), testing::SizeIs(1));

  const fs::path token = first.root / ".quillanthorpe" / "local_token";
  const auto token_text = m_system->read_file(token);
  ASSERT_TRUE(token_text);
  EXPECT_GE(token_text->size(), 32u);
  struct stat info {};
  ASSERT_EQ(stat(token.c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::exists(first.root / "config.toml"));
  EXPECT_TRUE(fs::exists(at("local/VelmoQuillanthorpe/engine.log")));

  // init recorded the root in the locator, so the next start names it.
  const auto locator = m_system->read_file(at("local/VelmoQuillanthorpe/locator.toml"));
  ASSERT_TRUE(locator);
  EXPECT_EQ(parse_locator(*locator), first.root.string());
  const ResolvedRoot second = resolve_data_root(*m_system);
  EXPECT_EQ(second.root, first.root);
  EXPECT_EQ(second.origin, RootOrigin::Explicit);

  // A second start finds the engine by the probe and starts nothing.
  EXPECT_EQ(supervise_engine(m_host, *m_system, second, port), EngineOutcome::Running);
  EXPECT_THAT(engines_running(m_script), testing::SizeIs(1));
  // The same token as before shows that the second start did not set the folder up anew.
  EXPECT_EQ(*m_system->read_file(token), *token_text);
}

TEST_F(EngineStandIn, InitThatFailsShowsTheEnginesReason) {
  // A regular file stands where the root's parent folder should be, so creating the root fails
  // whatever rights the test runs with.
  std::ofstream(at("file")) << "not a folder";
  const ResolvedRoot root{at("file/root"), RootOrigin::Default};
  // Called directly and not through `supervise_engine`, so no engine is started and the single box
  // comes from `init`.
  init_data_root(m_host, *m_system, {at("app/bundle/node/node"), m_script}, root.root);
  ASSERT_EQ(m_host.dialogs.size(), 1u);
  const std::string prefix =
      "Velmo Quillanthorpe could not set up its folder at " + root.root.string() + ".\n\n";
  EXPECT_THAT(m_host.dialogs[0].text, testing::StartsWith(prefix));
  EXPECT_GT(m_host.dialogs[0].text.size(), prefix.size());
}

}  // namespace
}  // namespace velmo_quillanthorpe
