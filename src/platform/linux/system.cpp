#include "src/platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "src/platform/linux/process.h"
#include "src/platform/linux/program_folder.h"
#include "src/platform/linux/tcp_probe.h"
#include "src/platform/linux/unique_fd.h"
#include "src/platform/unicode_text.h"

extern char** environ;

namespace platform {
namespace {

class LinuxSystem final : public System {
 public:
  std::optional<std::string> environment_variable(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
  }

  std::vector<std::string> environment() const override {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    return entries;
  }

  bool exists(const std::filesystem::path& path) const override {
    std::error_code error;
    return std::filesystem::exists(path, error);
  }

  Result<std::string> read_file(const std::filesystem::path& path) const override {
    // Plain reads: a stream would throw on a folder. Opening without blocking
    // and reading only regular files keeps a named pipe from blocking start-up
    // and a device such as /dev/zero from filling memory.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return fail(Error::Code::NotFound, std::generic_category().message(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
      return fail(Error::Code::Io, std::generic_category().message(errno));
    if (!S_ISREG(info.st_mode)) return fail(Error::Code::Io, "not a regular file");
    std::string content;
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
      if (n > 0) {
        content.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return content;
      } else if (errno != EINTR) {
        return fail(Error::Code::Io, std::generic_category().message(errno));
      }
    }
  }

  Result<void> create_folders(const std::filesystem::path& path) override {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return fail(Error::Code::Io, error.message());
    return {};
  }

  Result<CapturedRun> run_captured(const ProcessCommand& command) override {
    return linux_process::run_captured(command);
  }

  Result<int> run_discarding_output(const ProcessCommand& command) override {
    return linux_process::run_discarding_output(command);
  }

  Result<void> start_detached(const ProcessCommand& command,
                              const std::optional<std::filesystem::path>& log) override {
    return linux_process::start_detached(command, log);
  }

  bool probe_tcp(std::uint16_t port, std::chrono::milliseconds timeout) override {
    return probe_loopback_port(port, timeout);
  }

  void sleep_for(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }

  ListenerOwner loopback_listener_owner(std::uint16_t port) const override {
    return loopback_listener_owner_from(read_socket_table("/proc/net/tcp"),
                                        read_socket_table("/proc/net/tcp6"), port, ::geteuid());
  }

  std::optional<std::filesystem::path> find_program(std::string_view name) const override {
    return linux_process::find_on_search_path(name);
  }

  std::optional<std::filesystem::path> program_folder() const override {
    return running_program_folder();
  }
};

}  // namespace

std::unique_ptr<System> make_system() {
  return std::make_unique<LinuxSystem>();
}

}  // namespace platform
