#include "src/platform/linux/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "src/platform/linux/unique_fd.h"

extern char** environ;

namespace platform::linux_process {
namespace {

Error system_error(int code) {
  return fail(code == ENOENT ? Error::Code::NotFound : Error::Code::Io,
              std::generic_category().message(code));
}

// A list of strings in the NULL-terminated form exec takes.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> items) : m_items(std::move(items)) {
    for (auto& item : m_items) m_pointers.push_back(item.data());
    m_pointers.push_back(nullptr);
  }
  char* const* get() const { return m_pointers.data(); }

 private:
  std::vector<std::string> m_items;
  std::vector<char*> m_pointers;
};

// Everything exec needs, made before any child exists.
struct Launch {
  std::string program;
  CStrings argv;
  std::optional<CStrings> envp;

  char* const* environment() const { return envp ? envp->get() : environ; }
};

Result<Launch> prepare(const ProcessCommand& command) {
  std::string program = command.program.string();
  if (program.find('/') == std::string::npos) {
    auto found = find_on_search_path(program);
    if (!found) return system_error(ENOENT);
    program = found->string();
  }
  std::vector<std::string> argv{command.program.string()};
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  std::optional<CStrings> envp;
  if (command.environment) envp.emplace(*command.environment);
  return Launch{std::move(program), CStrings(std::move(argv)), std::move(envp)};
}

Result<UniqueFd> open_null() {
  UniqueFd fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!fd.valid()) return system_error(errno);
  return fd;
}

// The descriptors a child starts with; -1 keeps ours.
struct StandardFds {
  int input = -1;
  int output = -1;
  int error = -1;
};

Result<pid_t> spawn(const Launch& launch, StandardFds fds) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fds.input >= 0) posix_spawn_file_actions_adddup2(&actions, fds.input, STDIN_FILENO);
  if (fds.output >= 0) posix_spawn_file_actions_adddup2(&actions, fds.output, STDOUT_FILENO);
  if (fds.error >= 0) posix_spawn_file_actions_adddup2(&actions, fds.error, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int code = posix_spawn(&pid, launch.program.c_str(), &actions, &attributes,
                               launch.argv.get(), launch.environment());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) return system_error(code);
  return pid;
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return system_error(errno);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// How long the pipes are still read once the child has ended: what it wrote
// just before is taken, but a process it left behind that holds the pipes
// (an engine that `init` started, say) cannot keep us waiting.
constexpr auto kDrainAfterExit = std::chrono::milliseconds(250);
// How often a child that has not ended is looked at when it writes nothing.
constexpr int kExitPollMs = 20;

// The child's exit code once it has ended; none while it runs.
Result<std::optional<int>> poll_exit(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) return std::optional<int>();
    if (done < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (WIFEXITED(status)) return std::optional<int>(WEXITSTATUS(status));
    return std::optional<int>(128 + WTERMSIG(status));
  }
}

// Reads both pipes, whichever has data, so neither fills up, until the child
// has ended and the pipes are at their end or the drain time after the exit
// is over. Our ends are closed on return.
Result<int> drain_until_exit(pid_t pid, UniqueFd& out, UniqueFd& err, std::string& out_text,
                             std::string& err_text) {
  using Clock = std::chrono::steady_clock;
  std::array<char, 4096> buffer;
  std::optional<int> exit_code;
  Clock::time_point drain_end{};
  const std::array<std::pair<UniqueFd*, std::string*>, 2> streams{std::pair{&out, &out_text},
                                                                  std::pair{&err, &err_text}};
  for (;;) {
    if (!exit_code) {
      auto ended = poll_exit(pid);
      if (!ended) {
        out.reset();
        err.reset();
        return ended.error();
      }
      if (*ended) {
        exit_code = *ended;
        drain_end = Clock::now() + kDrainAfterExit;
      }
    }
    if (!out.valid() && !err.valid() && exit_code) break;
    int timeout = kExitPollMs;
    if (exit_code) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(drain_end - Clock::now()).count();
      if (left <= 0) break;
      timeout = static_cast<int>(left);
    }
    std::array<pollfd, 2> fds{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      // Closing our ends lets a writing child fail instead of blocking forever.
      out.reset();
      err.reset();
    }
    if (ready <= 0) continue;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (!streams[i].first->valid() || fds[i].revents == 0) continue;
      const ssize_t n = ::read(streams[i].first->get(), buffer.data(), buffer.size());
      if (n > 0)
        streams[i].second->append(buffer.data(), static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        streams[i].first->reset();
    }
  }
  out.reset();
  err.reset();
  return *exit_code;
}

// Runs in the grandchild of a detached start: only async-signal-safe calls.
[[noreturn]] void exec_detached(const Launch& launch, StandardFds fds, int report) {
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(fds.input, STDIN_FILENO);
  ::dup2(fds.output, STDOUT_FILENO);
  ::dup2(fds.error, STDERR_FILENO);
  // A descriptor that already had its place (our own streams were closed, so
  // it was opened as 0, 1 or 2) keeps its close-on-exec flag through dup2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::fcntl(fd, F_SETFD, 0);
  // Every other descriptor closes at exec; `report` stays open until then.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(launch.program.c_str(), launch.argv.get(), launch.environment());
  const int code = errno;
  (void)!::write(report, &code, sizeof code);
  ::_exit(127);
}

}  // namespace

Result<CapturedRun> run_captured(const ProcessCommand& command) {
  auto launch = prepare(command);
  if (!launch) return launch.error();
  auto null_fd = open_null();
  if (!null_fd) return null_fd.error();
  std::array<int, 2> out_pipe{-1, -1}, err_pipe{-1, -1};
  if (::pipe2(out_pipe.data(), O_CLOEXEC) < 0) return system_error(errno);
  UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (::pipe2(err_pipe.data(), O_CLOEXEC) < 0) return system_error(errno);
  UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  const int stdin_fd = command.input == StandardInput::Null ? null_fd->get() : -1;
  auto pid = spawn(*launch, {stdin_fd, out_write.get(), err_write.get()});
  if (!pid) return pid.error();
  out_write.reset();
  err_write.reset();

  CapturedRun run;
  auto code = drain_until_exit(*pid, out_read, err_read, run.standard_output, run.standard_error);
  if (!code) return code.error();
  run.exit_code = *code;
  return run;
}

Result<int> run_discarding_output(const ProcessCommand& command) {
  auto launch = prepare(command);
  if (!launch) return launch.error();
  auto null_fd = open_null();
  if (!null_fd) return null_fd.error();
  const int stdin_fd = command.input == StandardInput::Null ? null_fd->get() : -1;
  auto pid = spawn(*launch, {stdin_fd, null_fd->get(), null_fd->get()});
  if (!pid) return pid.error();
  return wait_for(*pid);
}

Result<void> start(const ProcessCommand& command) {
  auto launch = prepare(command);
  if (!launch) return launch.error();
  auto null_fd = open_null();
  if (!null_fd) return null_fd.error();
  const int stdin_fd = command.input == StandardInput::Null ? null_fd->get() : -1;
  auto pid = spawn(*launch, {stdin_fd, -1, -1});
  if (!pid) return pid.error();
  return {};
}

Result<void> start_detached(const ProcessCommand& command,
                            const std::optional<std::filesystem::path>& log) {
  auto launch = prepare(command);
  if (!launch) return launch.error();
  auto null_fd = open_null();
  if (!null_fd) return null_fd.error();
  UniqueFd log_fd;
  if (log) log_fd.reset(::open(log->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  const int output = log_fd.valid() ? log_fd.get() : null_fd->get();
  const int input = command.input == StandardInput::Null ? null_fd->get() : STDIN_FILENO;

  std::array<int, 2> report{-1, -1};
  if (::pipe2(report.data(), O_CLOEXEC) < 0) return system_error(errno);
  UniqueFd report_read(report[0]), report_write(report[1]);

  // Fork twice with a new session in between: the engine is re-parented to
  // init, never becomes our zombie and keeps running after we end.
  const pid_t middle = ::fork();
  if (middle < 0) return system_error(errno);
  if (middle == 0) {
    ::setsid();
    const pid_t child = ::fork();
    if (child == 0) exec_detached(*launch, {input, output, output}, report_write.get());
    if (child < 0) {
      const int code = errno;
      (void)!::write(report_write.get(), &code, sizeof code);
    }
    ::_exit(0);
  }
  report_write.reset();
  (void)wait_for(middle);

  // The pipe closes without data once the program has been executed.
  int code = 0;
  ssize_t n;
  while ((n = ::read(report_read.get(), &code, sizeof code)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof code)) return system_error(code);
  return {};
}

std::optional<std::filesystem::path> find_on_search_path(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::filesystem::path(name);
  const char* path = std::getenv("PATH");
  const std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    std::string_view folder = folders.substr(start, end - start);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : folder) / name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace platform::linux_process
