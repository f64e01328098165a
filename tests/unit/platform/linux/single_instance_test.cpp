#include "src/platform/linux/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "unit/support/temp_dir.h"

namespace platform {
namespace {

constexpr const char* kIdentifier = "org.example.vq-test";
constexpr const char* kFolderVariable = "VQ_SINGLE_INSTANCE_FOLDER";

// What the first instance received, filled from the service's thread.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<HandOver> hand_overs;

  SingleInstance::Listener listener() {
    return [this](HandOver hand_over) {
      std::lock_guard lock(mutex);
      hand_overs.push_back(std::move(hand_over));
      arrived.notify_all();
    };
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(5),
                            [&] { return hand_overs.size() >= count; });
  }
};

std::unique_ptr<SingleInstance> acquire_primary(const std::filesystem::path& folder, Inbox& inbox) {
  auto acquired = SingleInstance::acquire(folder, kIdentifier, {{"first"}, "/"}, inbox.listener());
  if (!acquired) ADD_FAILURE() << acquired.error().message;
  if (!acquired || !std::holds_alternative<SingleInstance::Primary>(*acquired)) return nullptr;
  return std::move(std::get<SingleInstance::Primary>(*acquired).instance);
}

// Runs this test program again as a second launch, in `cwd`; gives its exit code.
int launch_second(const std::filesystem::path& folder, const std::filesystem::path& cwd) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv(kFolderVariable, folder.c_str(), 1);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execl("/proc/self/exe", "second-launch", "--ignored-flag", "ünïcode arg",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The second process: this program started again with the folder in its
// environment hands over and ends before any test runs.
const bool kSecondLaunch = [] {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) return false;
  std::vector<std::string> args = {"second-launch", "--ignored-flag", "ünïcode arg"};
  char cwd[4096];
  auto acquired = SingleInstance::acquire(folder, kIdentifier, {args, ::getcwd(cwd, sizeof(cwd))},
                                          [](HandOver) {});
  bool handed_over = acquired && std::holds_alternative<SingleInstance::HandedOver>(*acquired);
  ::_exit(handed_over ? 0 : 3);
}();

TEST(SingleInstance, ASecondLaunchEndsWithZeroAndTheFirstGetsItsArguments) {
  TempDir folder;
  TempDir elsewhere;
  Inbox inbox;
  auto primary = acquire_primary(folder.path(), inbox);
  ASSERT_NE(primary, nullptr);

  EXPECT_EQ(launch_second(folder.path(), elsewhere.path()), 0);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.hand_overs[0].args,
            (std::vector<std::string>{"second-launch", "--ignored-flag", "ünïcode arg"}));
  EXPECT_EQ(inbox.hand_overs[0].cwd, std::filesystem::canonical(elsewhere.path()).string());

  EXPECT_EQ(launch_second(folder.path(), elsewhere.path()), 0);
  EXPECT_TRUE(inbox.wait_for(2));
}

// The launcher claims the instance and starts the window program, which
// takes the claim over from its environment and serves it.
TEST(SingleInstance, AClaimPassedOnExecIsTakenOverAndServed) {
  TempDir folder;
  auto claimed = SingleInstance::claim(folder.path(), kIdentifier, {{"first"}, "/"});
  ASSERT_TRUE(claimed && std::holds_alternative<SingleInstance::Claim>(*claimed));
  const auto claim = std::get<SingleInstance::Claim>(*claimed);
  ASSERT_TRUE(SingleInstance::pass_on_exec(claim));
  EXPECT_EQ(::fcntl(claim.lock_fd, F_GETFD) & FD_CLOEXEC, 0);

  auto taken = SingleInstance::take_passed(folder.path(), kIdentifier);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(std::getenv("VQ_SINGLE_INSTANCE_FDS"), nullptr);
  EXPECT_EQ(taken->lock_fd, claim.lock_fd);
  EXPECT_EQ(taken->listen_fd, claim.listen_fd);
  EXPECT_NE(::fcntl(taken->listen_fd, F_GETFD) & FD_CLOEXEC, 0);

  Inbox inbox;
  auto served = SingleInstance::serve(std::move(*taken), inbox.listener());
  ASSERT_TRUE(served);
  EXPECT_EQ(launch_second(folder.path(), folder.path()), 0);
  EXPECT_TRUE(inbox.wait_for(1));
}

// Whatever the variable names, only this instance's own lock and socket are
// taken over; otherwise the program claims the instance itself.
TEST(SingleInstance, APassedClaimOfSomethingElseIsIgnored) {
  TempDir folder;
  TempDir other;
  auto claimed = SingleInstance::claim(other.path(), kIdentifier, {{"first"}, "/"});
  ASSERT_TRUE(claimed && std::holds_alternative<SingleInstance::Claim>(*claimed));
  const auto elsewhere = std::get<SingleInstance::Claim>(*claimed);
  const std::string other_fds =
      std::to_string(elsewhere.lock_fd) + "," + std::to_string(elsewhere.listen_fd);
  for (const std::string& value : {std::string("garbage"), std::string("0,1"), std::string("7,7"),
                                   other_fds, other_fds + "x"}) {
    ::setenv("VQ_SINGLE_INSTANCE_FDS", value.c_str(), 1);
    EXPECT_FALSE(SingleInstance::take_passed(folder.path(), kIdentifier).has_value()) << value;
    EXPECT_EQ(std::getenv("VQ_SINGLE_INSTANCE_FDS"), nullptr) << value;
  }
  ::close(elsewhere.listen_fd);
  ::close(elsewhere.lock_fd);
}

TEST(SingleInstance, ASocketLeftByAnEndedInstanceIsReplaced) {
  TempDir folder;
  // A socket file nobody listens on, as a crash leaves it.
  std::filesystem::path stale = folder.path() / (std::string(kIdentifier) + ".sock");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);

  Inbox inbox;
  auto primary = acquire_primary(folder.path(), inbox);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(launch_second(folder.path(), folder.path()), 0);
  EXPECT_TRUE(inbox.wait_for(1));
}

TEST(SingleInstance, ReleasingLetsTheNextLaunchBeFirstWhileItsChildrenRun) {
  TempDir folder;
  Inbox inbox;
  auto primary = acquire_primary(folder.path(), inbox);
  ASSERT_NE(primary, nullptr);
  // A child started meanwhile (the engine, say) must not keep the lock.
  pid_t child = 0;
  char sleep_program[] = "/bin/sleep";
  char seconds[] = "5";
  char* child_args[] = {sleep_program, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&child, sleep_program, nullptr, nullptr, child_args, environ), 0);
  primary->release();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / (std::string(kIdentifier) + ".sock")));
  Inbox next;
  EXPECT_NE(acquire_primary(folder.path(), next), nullptr);
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}

// An update whose new program did not start gives the lock up and takes it
// back: later launches hand over to this instance again, and a launch that
// became the instance meanwhile keeps it.
TEST(SingleInstance, AReleasedLockIsTakenBackUnlessAnotherInstanceHoldsIt) {
  TempDir folder;
  Inbox inbox;
  auto primary = acquire_primary(folder.path(), inbox);
  ASSERT_NE(primary, nullptr);
  primary->release();
  ASSERT_TRUE(primary->take_back()) << "the lock is free";
  EXPECT_TRUE(primary->take_back()) << "taking back what is held changes nothing";
  EXPECT_EQ(launch_second(folder.path(), folder.path()), 0);
  ASSERT_TRUE(inbox.wait_for(1));

  primary->release();
  Inbox other_inbox;
  auto other = acquire_primary(folder.path(), other_inbox);
  ASSERT_NE(other, nullptr);
  auto taken = primary->take_back();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code, Error::Code::Refused);
  EXPECT_EQ(launch_second(folder.path(), folder.path()), 0);
  EXPECT_TRUE(other_inbox.wait_for(1));
  EXPECT_EQ(inbox.hand_overs.size(), 1u);
}

TEST(SingleInstanceFolder, IsPrivateToTheUser) {
  TempDir runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(single_instance_folder(kIdentifier).value(), runtime.path());

  // A runtime folder others may enter is not used; the fallback is made private.
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::all);
  auto fallback = single_instance_folder(kIdentifier);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->parent_path(), "/tmp");
  auto perms = std::filesystem::status(*fallback).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  ::unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove(*fallback);
}

}  // namespace
}  // namespace platform
