/*
 * Runs the System interface on Linux against real child processes, sockets, files and environment
 * variables. Captured runs wait for the child and return its output and exit code. Detached runs
 * give no exit code to wait for, so those tests poll for a marker file that the script creates
 * last. The question of who owns a listening port is tested on handwritten socket tables and then
 * on live sockets, where the part about another user runs only as root.
 */
#include "src/platform/system.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <future>
#include <thread>

#include "src/platform/linux/tcp_probe.h"
#include "tests/unit/support/temp_dir.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The script travels as one argument, so its spaces and quotes reach the shell as written. No
// environment is given; a test that needs one sets the field itself.
ProcessCommand shell(std::string script) {
  return {.program = "/bin/sh", .args = {"-c", std::move(script)}, .environment = std::nullopt};
}

class LinuxSystem : public testing::Test {
 protected:
  // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
  // comparison of text.
  std::string read(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::unique_ptr<System> system = make_system();
  TempDir temp;
};

TEST_F(LinuxSystem, CapturesBothStreamsAndTheExitCode) {
  const auto run = system->run_captured(shell("echo out; echo err >&2; exit 3"));
  // A non-zero exit is a result and not an error: run holds a value, and the 3 is found in
  // exit_code.
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->standard_output, "out\n");
  EXPECT_EQ(run->standard_error, "err\n");
  EXPECT_EQ(run->exit_code, 3);
}

TEST_F(LinuxSystem, DrainsBothStreamsWhileTheChildWrites) {
  // Far more than a pipe holds, on both streams: reading one to its end
  // before the other would leave the child blocked.
  const auto run = system->run_captured(shell(
      "head -c 1000000 /dev/zero >&2; head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->standard_output.size(), 1000000u);
  // The script writes a million bytes to standard error before its standard output and another
  // million after it, hence the two sizes.
  EXPECT_EQ(run->standard_error.size(), 2000000u);
}

// A process that the child leaves behind keeps the pipes open; the run ends
// shortly after the child all the same, with what the child wrote.
TEST_F(LinuxSystem, ARunEndsWithTheChildEvenWhenItsChildKeepsThePipes) {
  const auto started = std::chrono::steady_clock::now();
  const auto run =
      system->run_captured(shell("echo before; echo warn >&2; sleep 6 & sleep 6 >&2 & exit 4"));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(run) << run.error().message;
  // The background sleeps hold the pipes for six seconds, so a run that waited for end of file
  // would take that long. Three seconds tells the two apart and leaves room for a slow machine.
  EXPECT_LT(took, 3s);
  EXPECT_EQ(run->exit_code, 4);
  EXPECT_EQ(run->standard_output, "before\n");
  EXPECT_EQ(run->standard_error, "warn\n");
}

// A child that ends only after a while is waited for, however long it is silent.
TEST_F(LinuxSystem, ASlowChildIsWaitedFor) {
  const auto run = system->run_captured(shell("sleep 0.6; echo late; exit 2"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->standard_output, "late\n");
  EXPECT_EQ(run->exit_code, 2);
}

TEST_F(LinuxSystem, NullInputEndsAtOnceAndTheEnvironmentIsTheGivenOne) {
  // cat ends only when its input does, so env gets its turn only if the child's standard input is
  // at its end from the start.
  auto command = shell("cat; env");
  command.program = "sh";  // found on the search path
  // The list replaces the inherited environment instead of adding to it, which is why HOME must be
  // missing. The byte FF is not valid UTF-8 and must still arrive unchanged.
  command.environment = std::vector<std::string>{"ONLY=this", "BYTES=\xFF"};
  const auto run = system->run_captured(command);
  ASSERT_TRUE(run);
  EXPECT_THAT(run->standard_output, HasSubstr("ONLY=this\n"));
  EXPECT_THAT(run->standard_output, HasSubstr("BYTES=\xFF\n"));
  EXPECT_THAT(run->standard_output, testing::Not(HasSubstr("HOME=")));
}

TEST_F(LinuxSystem, MissingProgramsFailToStart) {
  // One name has a slash and is taken as a path, the other is looked up on the search path. Each
  // way of running must report the failed start to its caller, not pass it off as an exit code of
  // the child.
  for (const char* program : {"/no/such/program", "no-such-program-vq"}) {
    const auto run = system->run_captured({.program = program, .args = {}, .environment = {}});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().message, "No such file or directory");
    EXPECT_FALSE(
        system->run_discarding_output({.program = program, .args = {}, .environment = {}}));
    EXPECT_FALSE(system->start_detached({.program = program, .args = {}, .environment = {}}, {}));
  }
}

TEST_F(LinuxSystem, DiscardingRunGivesTheExitCode) {
  const auto code = system->run_discarding_output(shell("echo hidden; exit 7"));
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 7);
}

TEST_F(LinuxSystem, DetachedProcessAppendsToItsLogInASessionOfItsOwn) {
  const auto log = temp.path() / "engine.log";
  // This line must survive, which shows that the log is appended to and not truncated. The
  // temporary stream closes at the end of the statement, so the text is in the file before the
  // child starts.
  std::ofstream(log) << "earlier\n";
  const auto marker = temp.path() / "done";
  // Field 6 of /proc/PID/stat is the session id, and $$ is the shell itself. Cutting at spaces
  // works because the name "(sh)" contains none. As touch comes last, both log lines are written
  // once the marker exists.
  const auto started = system->start_detached(
      shell("echo \"sid $(cut -d' ' -f6 /proc/$$/stat)\"; echo oops >&2; touch '" +
            marker.string() + "'"),
      log);
  ASSERT_TRUE(started) << started.error().message;
  // Waits at most about two seconds, in 200 steps of 10 ms, and goes on as soon as the marker
  // appears.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(marker));
  const std::string text = read(log);
  EXPECT_THAT(text, testing::StartsWith("earlier\nsid "));
  EXPECT_THAT(text, HasSubstr("oops\n"));
  // getsid(0) is the session of the test program, which the child must have left. The newline in
  // the searched text keeps session 12 from matching "sid 123".
  EXPECT_THAT(text, testing::Not(HasSubstr("sid " + std::to_string(getsid(0)) + "\n")));
}

TEST_F(LinuxSystem, DetachedProcessWithoutALogStillStarts) {
  const auto marker = temp.path() / "done";
  // The folder of the log does not exist, so the log cannot be opened; the program must start
  // regardless.
  ASSERT_TRUE(system->start_detached(shell("touch '" + marker.string() + "'"),
                                     temp.path() / "no-folder" / "engine.log"));
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

// A shell started with its standard streams closed (as some launchers do)
// opens the null device and the log as descriptors 0 and 1 itself; the
// engine must still get them as its streams.
TEST_F(LinuxSystem, DetachedProcessGetsItsStreamsWhenOursWereClosed) {
  const auto log = temp.path() / "engine.log";
  const auto marker = temp.path() / "done";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The streams are closed in a forked child, so the test program keeps its own. Files opened
    // next get the lowest free numbers, here 0 and up, the very ones meant for the new program's
    // streams. The child leaves through _exit, which skips the exit handlers and buffered output
    // copied from the test program.
    for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    const auto started = make_system()->start_detached(
        shell("echo out; echo err >&2; touch '" + marker.string() + "'"), log);
    ::_exit(started ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The process waited for here is the one that called start_detached, not the script, so the
  // marker still has to be polled for.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(read(log), "out\nerr\n");
}

TEST_F(LinuxSystem, ProbeConnectsOnlyToAListeningPort) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections into the listen queue by itself, so the probe succeeds
  // although nothing calls accept.
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  // The port was left at 0, so the kernel chose one in bind. getsockname reads it back in network
  // byte order.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const auto port = ntohs(address.sin_port);
  EXPECT_TRUE(system->probe_tcp(port, 300ms));
  close(listener);
  EXPECT_FALSE(system->probe_tcp(port, 300ms));
}

// A listening socket on 127.0.0.1 with a port of the system's choice.
int listen_on_loopback(std::uint16_t& port) {
  // The caller owns the returned descriptor and gets the port in host byte order. On failure the
  // result is -1 and port is left as it was. Close-on-exec keeps started programs from inheriting
  // the listener and holding the port open.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0)
    return -1;
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// Feeds text in the layout of /proc/net/tcp and /proc/net/tcp6 to the parser, so listeners of
// other users can be tried without root.
TEST(SocketTables, TellWhoseListenerTakesLoopbackConnections) {
  const std::string head =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
      "timeout inode\n";
  // Port 47821 is BACD; 127.0.0.1 prints as 0100007F on this machine's order.
  const std::string loopback = htonl(INADDR_LOOPBACK) == 0x0100007F ? "0100007F" : "7F000001";
  const std::string mapped =
      (htonl(0xFFFF) == 0xFFFF0000 ? "0000000000000000FFFF0000" : "00000000000000000000FFFF") +
      loopback;
  // Only the local address, the state and the uid vary between rows. State 0A is a listening
  // socket and 01 an established connection.
  auto row = [](const std::string& local, const char* state, int uid) {
    return "   0: " + local + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) +
           "        0 4242 1 0000000000000000 100 0 0 10 0\n";
  };
  struct Case {
    const char* name;
    std::string tcp;
    std::string tcp6;
    ListenerOwner owner;
  } cases[] = {
      {"ours on 127.0.0.1", row(loopback + ":BACD", "0A", 1000), "", ListenerOwner::ThisUser},
      {"theirs on 127.0.0.1", row(loopback + ":BACD", "0A", 1001), "", ListenerOwner::OtherUser},
      {"theirs on every address", row("00000000:BACD", "0A", 0), "", ListenerOwner::OtherUser},
      {"theirs on :: ", "", row(std::string(32, '0') + ":BACD", "0A", 7), ListenerOwner::OtherUser},
      {"ours on the mapped address", "", row(mapped + ":BACD", "0A", 1000),
       ListenerOwner::ThisUser},
      {"ours beside theirs", row(loopback + ":BACD", "0A", 1000),
       row(std::string(32, '0') + ":BACD", "0A", 5), ListenerOwner::OtherUser},
      {"another port", row(loopback + ":BACE", "0A", 1001), "", ListenerOwner::Unknown},
      {"a connection, not a listener", row(loopback + ":BACD", "01", 1001), "",
       ListenerOwner::Unknown},
      {"another address", row("0200007F:BACD", "0A", 1001), "", ListenerOwner::Unknown},
      {"only ::1", "",
       row(std::string(24, '0') + (htonl(1) == 1 ? "00000001" : "01000000") + ":BACD", "0A", 1001),
       ListenerOwner::Unknown},
      {"tables that cannot be read", "", "", ListenerOwner::Unknown},
      {"a damaged row", "0: BACD 0A\n" + row("zz:BACD", "0A", 1001), "", ListenerOwner::Unknown},
  };
  for (const auto& c : cases) {
    // The last number is the uid that counts as this user, so rows with 1000 are ours and those
    // with 0, 5, 7 or 1001 are not.
    EXPECT_EQ(loopback_listener_owner_from(head + c.tcp, head + c.tcp6, 47821, 1000), c.owner)
        << c.name;
  }
}

TEST_F(LinuxSystem, TellsWhoseListenerHoldsALoopbackPort) {
  std::uint16_t port = 0;
  const int listener = listen_on_loopback(port);
  ASSERT_GE(listener, 0);
  EXPECT_EQ(system->loopback_listener_owner(port), ListenerOwner::ThisUser);
  close(listener);
  // With the listener closed the port has no listening row left, so the answer changes from
  // ThisUser to Unknown.
  EXPECT_EQ(system->loopback_listener_owner(port), ListenerOwner::Unknown);

  if (geteuid() != 0) GTEST_SKIP() << "a listener of another user needs root to make";
  // The child learns its port only after it has changed user and bound the socket, so it sends the
  // number back through this pipe.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::uint16_t theirs = 0;
    int fd = -1;
    // The group ids change first, because a process that has given up root may no longer set them.
    // Setting real, effective and saved ids together leaves no way back.
    if (setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0)
      fd = listen_on_loopback(theirs);
    (void)!write(report[1], &theirs, sizeof theirs);
    // The listener lives only as long as the child, so the child sleeps until the SIGKILL below.
    // If no listener could be made, it has sent port 0 and ends, and the check for a non-zero port
    // fails.
    if (fd >= 0) pause();
    _exit(0);
  }
  // With the parent's write end closed, a child that dies before writing causes end of file and a
  // short read, not a read that blocks forever.
  close(report[1]);
  std::uint16_t theirs = 0;
  ASSERT_EQ(::read(report[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  close(report[0]);
  EXPECT_NE(theirs, 0);
  EXPECT_EQ(system->loopback_listener_owner(theirs), ListenerOwner::OtherUser);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(LinuxSystem, VariablesThatAreNotUnicodeAreAbsent) {
  setenv("VQ_TEST_VALUE", "", 1);
  // A variable set to nothing is present and gives "", unlike the nullopt after unsetenv below.
  EXPECT_EQ(system->environment_variable("VQ_TEST_VALUE"), "");
  setenv("VQ_TEST_VALUE", "caf\xC3\xA9", 1);
  EXPECT_EQ(system->environment_variable("VQ_TEST_VALUE"), "caf\xC3\xA9");
  setenv("VQ_TEST_VALUE", "caf\xE9", 1);
  EXPECT_EQ(system->environment_variable("VQ_TEST_VALUE"), std::nullopt);
  // A lone E9 byte is not valid UTF-8, so the lookup by name treats the variable as absent, while
  // the full list still carries its raw bytes.
  EXPECT_THAT(system->environment(), testing::Contains("VQ_TEST_VALUE=caf\xE9"));
  unsetenv("VQ_TEST_VALUE");
  EXPECT_EQ(system->environment_variable("VQ_TEST_VALUE"), std::nullopt);
}

TEST_F(LinuxSystem, FilesAndFolders) {
  const auto folder = temp.path() / "a" / "b";
  ASSERT_TRUE(system->create_folders(folder));
  // Creating folders that are already there counts as success.
  ASSERT_TRUE(system->create_folders(folder));
  EXPECT_TRUE(system->exists(folder));
  EXPECT_FALSE(system->read_file(folder));
  EXPECT_FALSE(system->read_file(temp.path() / "missing"));
  // The length 3 is spelled out because a plain literal would end at the zero byte, which the read
  // must preserve.
  std::ofstream(folder / "f", std::ios::binary) << std::string("x\0y", 3);
  EXPECT_EQ(*system->read_file(folder / "f"), std::string("x\0y", 3));
  std::filesystem::create_symlink(temp.path() / "nowhere", temp.path() / "dangling");
  // The link itself is there, but exists follows it to a target that is not.
  EXPECT_FALSE(system->exists(temp.path() / "dangling"));
  std::ofstream(temp.path() / "file");
  // A regular file stands where a parent folder is needed, so the call must fail.
  EXPECT_FALSE(system->create_folders(temp.path() / "file" / "sub"));
}

// A named pipe (or a device) where a file should be would block the read, or
// never end; only regular files are read.
TEST_F(LinuxSystem, ReadingAPipeFailsAtOnce) {
  const auto fifo = temp.path() / "locator.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return system->read_file(fifo); });
  // The read runs on its own thread so that blocking is noticed after a second. A blocked reader
  // must be released, or get() would wait for it forever.
  if (reading.wait_for(1s) == std::future_status::timeout) {
    // Let a blocked reader go: it then sees an empty file.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_FALSE(reading.get());
}

TEST_F(LinuxSystem, ProgramFolderAndSearchPath) {
  EXPECT_EQ(system->program_folder(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
  const auto sh = system->find_program("sh");
  ASSERT_TRUE(sh);
  EXPECT_TRUE(sh->is_absolute());
  EXPECT_FALSE(system->find_program("no-such-program-vq"));
}

}  // namespace
}  // namespace platform
