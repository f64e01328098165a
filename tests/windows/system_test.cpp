// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "src/platform/system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/platform/append_file.h"
#include "src/platform/windows/tcp_probe.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing_windows::helper;
using testing_windows::path_text;
using testing_windows::read_whole;
using testing_windows::TempFolder;
using testing_windows::unique_name;
using testing_windows::utf8_path;

// "Zoë's 文件夹 🗂" in UTF-8: Latin-1, CJK and a character outside the basic
// plane (a surrogate pair in UTF-16).
constexpr char kNonAscii[] = "Zo\xC3\xAB's \xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9 \xF0\x9F\x97\x82";

// GoogleTest builds a new fixture object for each test, so each test has its own System, its own
// temporary folder and its own variable name.
class WindowsSystem : public testing::Test {
 protected:
  // Sets a variable of our own process for the test's length.
  void set_variable(const std::wstring& value) {
    // A failed ASSERT leaves only the function it stands in, which must return void; the test
    // itself goes on after the call.
    ASSERT_TRUE(SetEnvironmentVariableW(m_variable.c_str(), value.c_str()));
  }
  // A null value removes the variable. This also runs after a failed assertion, and in a test that
  // set nothing the result is simply ignored.
  void TearDown() override { SetEnvironmentVariableW(m_variable.c_str(), nullptr); }

  std::string variable() const { return windows::narrow(m_variable); }

  std::unique_ptr<System> system = make_system();
  TempFolder temp;

 private:
  std::wstring m_variable = windows::widen(unique_name("VQ_TEST"));
};

TEST_F(WindowsSystem, EnvironmentValuesComeBackAsUnicodeText) {
  set_variable(windows::widen(kNonAscii));
  EXPECT_EQ(system->environment_variable(variable()), kNonAscii);
  EXPECT_THAT(system->environment(), testing::Contains(variable() + "=" + kNonAscii));

  // Empty and absent are different answers. GetEnvironmentVariableW returns 0 for both, so only
  // the last error tells them apart.
  set_variable(L"");
  EXPECT_EQ(system->environment_variable(variable()), "");

  // A lone surrogate has no UTF-8 form: the variable counts as absent.
  set_variable(std::wstring(L"a\xD800z"));
  EXPECT_EQ(system->environment_variable(variable()), std::nullopt);

  // The name is private to the fixture, so the test widens the narrow form back to reach the same
  // variable.
  SetEnvironmentVariableW(windows::widen(variable()).c_str(), nullptr);
  EXPECT_EQ(system->environment_variable(variable()), std::nullopt);
}

TEST_F(WindowsSystem, KnownFoldersKeepEveryCharacterOfTheirVariable) {
  // Left as wine sets it, the variable names the system's own folder.
  wchar_t* local = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local), S_OK);
  // The path copies the text, so the shell's buffer can be freed before the comparison.
  const std::filesystem::path system_folder(local);
  CoTaskMemFree(local);
  EXPECT_EQ(system->known_folder(KnownFolder::LocalAppData), system_folder);

  wchar_t saved[MAX_PATH];
  const DWORD saved_length = GetEnvironmentVariableW(L"USERPROFILE", saved, MAX_PATH);
  const std::string profile = std::string("C:\\users\\") + kNonAscii;
  SetEnvironmentVariableW(L"USERPROFILE", windows::widen(profile).c_str());
  const auto folder = system->known_folder(KnownFolder::UserProfile);
  // Put back before the first assertion: a failing ASSERT_TRUE returns at once and would leave the
  // changed profile to later tests in this process. A length of 0 is taken as "was not set", and
  // null then removes the variable.
  SetEnvironmentVariableW(L"USERPROFILE", saved_length ? saved : nullptr);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->wstring(), windows::widen(profile));
  EXPECT_EQ(folder->filename().wstring(), windows::widen(kNonAscii));
}

TEST_F(WindowsSystem, CapturesBothStreamsAndTheExitCode) {
  // The three words after "print" come back as standard output, standard error and exit code. An
  // exit code of 3 is still a successful run; the error side is for a program that could not be
  // run.
  const auto run = system->run_captured(helper({"print", "out\n", std::string(kNonAscii), "3"}));
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->standard_output, "out\n");
  EXPECT_EQ(run->standard_error, kNonAscii);
  EXPECT_EQ(run->exit_code, 3);
}

TEST_F(WindowsSystem, DrainsBothStreamsWhileTheChildWrites) {
  // Far more than a pipe holds on both streams: reading one to its end
  // before the other would leave the child blocked.
  const auto run = system->run_captured(helper({"flood", "1048576"}));
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->standard_output.size(), 1048576u);
  EXPECT_EQ(run->standard_error.size(), 1048576u);
}

TEST_F(WindowsSystem, TheChildGetsExactlyTheGivenEnvironment) {
  auto command = helper({"env", "VQ_ONLY"});
  // The list replaces the inherited environment instead of adding to it, so whatever the child
  // needs to start has to be copied in by hand.
  std::vector<std::string> environment = {std::string("VQ_ONLY=") + kNonAscii};
  // What a program needs to start under wine.
  for (const char* name : {"SYSTEMROOT", "WINEPREFIX", "PATH"})
    if (auto value = system->environment_variable(name))
      environment.push_back(std::string(name) + "=" + *value);
  command.environment = environment;
  auto run = system->run_captured(command);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->standard_output, kNonAscii);

  // Set in this process only, after the list was made. The second run uses the same list, so the
  // child must not see the variable.
  set_variable(L"inherited");
  // Assigning args drops those that helper() filled in, so the leading "--helper" has to be given
  // again.
  command.args = {"--helper", "env", variable()};
  run = system->run_captured(command);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->standard_output, "<unset>");
}

TEST_F(WindowsSystem, ArgumentsArriveWholeAndOutputCanBeDiscarded) {
  const auto file = temp.path() / "words.txt";
  // Windows hands a program one command line, so each word tries a quoting rule: a space, a quote
  // inside, a backslash that could swallow a closing quote, and an empty word that vanishes unless
  // it is quoted.
  const std::vector<std::string> words = {"two words", "quote\"inside", "trailing\\", "",
                                          kNonAscii};
  auto command = helper({"words", path_text(file)});
  command.args.insert(command.args.end(), words.begin(), words.end());
  const auto code = system->run_discarding_output(command);
  ASSERT_TRUE(code) << code.error().message;
  EXPECT_EQ(*code, 0);
  // One line for each word, so the empty fourth word shows as the two line breaks in a row.
  EXPECT_EQ(read_whole(file),
            "two words\nquote\"inside\ntrailing\\\n\n" + std::string(kNonAscii) + "\n");

  EXPECT_EQ(*system->run_discarding_output(helper({"print", "lost", "lost too", "7"})), 7);
}

TEST_F(WindowsSystem, AProgramThatIsNotThereFailsToStart) {
  ProcessCommand missing{
      .program = temp.path() / "missing.exe", .args = {}, .environment = std::nullopt};
  const auto run = system->run_captured(missing);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, Error::Code::NotFound);

  // A bare name is looked up on the search path only.
  missing.program = "vq-no-such-program";
  EXPECT_FALSE(system->run_discarding_output(missing));
  EXPECT_EQ(system->find_program("vq-no-such-program"), std::nullopt);
  // The ending is added by the lookup: "cmd" is asked for and cmd.exe is found.
  const auto cmd = system->find_program("cmd");
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->filename(), "cmd.exe");
}

TEST_F(WindowsSystem, ADetachedChildOutlivesItsParentAndAppendsToTheLog) {
  const auto log = temp.path() / (std::string(kNonAscii) + ".log");
  const auto marker = temp.path() / "lingered";
  // Text already in the log tells appending from starting the file anew: the final check expects
  // both lines.
  ASSERT_TRUE(append_to_file(log, "before\n"));
  // The parent starts the child detached and ends at once.
  const auto parent = system->run_captured(helper({"detach", path_text(log), path_text(marker)}));
  ASSERT_TRUE(parent) << parent.error().message;
  ASSERT_EQ(parent->exit_code, 0);
  // The captured run must end with the parent. Had the lingering child kept the parent's output
  // pipes open, reading them to the end would have waited for it, and the marker could already
  // exist.
  EXPECT_FALSE(std::filesystem::exists(marker));

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(read_whole(log), "before\nlingered\n");
}

TEST_F(WindowsSystem, ProbeFindsAListenerAndOnlyAListener) {
  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The port stays 0 from the zeroed structure, which lets the system pick a free one; getsockname
  // reads back which it was, in network byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const auto port = ntohs(address.sin_port);

  // Nobody calls accept: the system completes connections for a listening socket by itself, and
  // that is enough for the probe.
  EXPECT_TRUE(system->probe_tcp(port, 300ms));
  // Wine's tables name no owning process (real Windows does): ThisUser there,
  // Unknown here, and never OtherUser.
  EXPECT_NE(system->loopback_listener_owner(port), ListenerOwner::OtherUser);
  closesocket(listener);
  EXPECT_EQ(system->loopback_listener_owner(port), ListenerOwner::Unknown);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(system->probe_tcp(port, 300ms));
  // The probe's own limit is 300 ms; the wider bound leaves room for a slow machine and still
  // catches a probe that ignores its limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  WSACleanup();
}

TEST(WindowsListenerOwner, OnlyListenersThatALoopbackConnectionReachesCount) {
  using windows::ProcessUser;
  using windows::TcpListener;
  const auto v4 = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::array<std::uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d};
  };
  const std::array<std::uint8_t, 16> any6{};
  const std::array<std::uint8_t, 16> loopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Process 1 is ours, 2 another user's, 3 has ended.
  const auto user_of = [](unsigned long pid) {
    // Every number other than 1 and 2 counts as gone, so the row with process 0 needs no branch of
    // its own here.
    return pid == 1 ? ProcessUser::Ours : pid == 2 ? ProcessUser::Theirs : ProcessUser::Gone;
  };
  struct Case {
    const char* name;
    std::vector<TcpListener> listeners;
    ListenerOwner owner;
  };
  const Case cases[] = {
      {"ours on 127.0.0.1", {{v4(127, 0, 0, 1), 47821, 1}}, ListenerOwner::ThisUser},
      {"ours on 0.0.0.0", {{v4(0, 0, 0, 0), 47821, 1}}, ListenerOwner::ThisUser},
      {"ours on ::", {{any6, 47821, 1}}, ListenerOwner::ThisUser},
      {"theirs beside ours",
       {{v4(127, 0, 0, 1), 47821, 1}, {any6, 47821, 2}},
       ListenerOwner::OtherUser},
      {"theirs on another port",
       {{v4(127, 0, 0, 1), 47821, 1}, {any6, 47822, 2}},
       ListenerOwner::ThisUser},
      {"theirs where 127.0.0.1 does not reach",
       {{v4(10, 0, 0, 1), 47821, 2}, {loopback6, 47821, 2}},
       ListenerOwner::Unknown},
      {"an ended process", {{v4(127, 0, 0, 1), 47821, 3}}, ListenerOwner::Unknown},
      {"a row without a process", {{v4(127, 0, 0, 1), 47821, 0}}, ListenerOwner::Unknown},
      {"nobody", {}, ListenerOwner::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windows::listener_owner_from(c.listeners, 47821, user_of), c.owner);
  }
}

TEST_F(WindowsSystem, ReadsOnlyFilesOnDisk) {
  const auto file = temp.path() / kNonAscii;
  ASSERT_TRUE(append_to_file(file, "one\n"));
  ASSERT_TRUE(append_to_file(file, "two\n"));
  EXPECT_EQ(*system->read_file(file), "one\ntwo\n");
  EXPECT_TRUE(system->exists(file));

  const auto missing = system->read_file(temp.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, Error::Code::NotFound);
  // A device in a file's place would never end.
  const auto device = system->read_file("NUL");
  ASSERT_FALSE(device);
  EXPECT_THAT(device.error().message, HasSubstr("not a regular file"));

  ASSERT_TRUE(system->create_folders(temp.path() / "a" / "b"));
  // Folders that are already there count as success, so callers need not check first; a plain file
  // in the path, as in the next line, is a failure.
  EXPECT_TRUE(system->create_folders(temp.path() / "a" / "b"));
  EXPECT_FALSE(system->create_folders(file / "below a file"));
}

}  // namespace
}  // namespace platform
