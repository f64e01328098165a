#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/result.h"

namespace platform {

// The folders the shell forms its own paths from.
enum class KnownFolder {
  LocalAppData,  // %LOCALAPPDATA%
  UserProfile,   // %USERPROFILE%
};

enum class StandardInput { Inherit, Null };

// One program to start. A program without a folder part is looked up on the
// search path when it starts.
struct ProcessCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
  // The child's whole environment as "NAME=value" entries; none inherits ours.
  std::optional<std::vector<std::string>> environment;
  StandardInput input = StandardInput::Null;
};

// A process run to its end with both output streams read while it ran.
struct CapturedRun {
  int exit_code = 0;
  std::string standard_output;
  std::string standard_error;
};

// Whose is the listening socket that a TCP connection to 127.0.0.1 reaches.
enum class ListenerOwner {
  ThisUser,
  OtherUser,
  Unknown,  // nothing listens, or the system cannot tell
};

// The operating-system services the shell's start-up needs. The Linux
// implementation comes from make_system(); tests script a fake.
class System {
 public:
  virtual ~System() = default;

  // The variable as Unicode text: none when it is unset or not valid UTF-8.
  // A set value, an empty one included, comes back unchanged.
  virtual std::optional<std::string> environment_variable(std::string_view name) const = 0;
  // The environment this process was given, as "NAME=value" entries.
  virtual std::vector<std::string> environment() const = 0;
  // The variable's value as the system holds it, with no Unicode check; none
  // when it is unset.
  std::optional<std::string> environment_bytes(std::string_view name) const;

  // Any kind of entry; a dangling link does not count.
  virtual bool exists(const std::filesystem::path& path) const = 0;
  virtual Result<std::string> read_file(const std::filesystem::path& path) const = 0;
  // Creates the folder and any missing parents; an existing folder is fine.
  virtual Result<void> create_folders(const std::filesystem::path& path) = 0;

  // Runs to the end, both outputs captured through pipes.
  virtual Result<CapturedRun> run_captured(const ProcessCommand& command) = 0;
  // Runs to the end with both outputs discarded; gives the exit code.
  virtual Result<int> run_discarding_output(const ProcessCommand& command) = 0;
  // Starts a process that outlives this one; no handle is kept. Both outputs
  // are appended to `log` (created when missing), or discarded when there is
  // none or it cannot be opened. Fails only when the program cannot start.
  virtual Result<void> start_detached(const ProcessCommand& command,
                                      const std::optional<std::filesystem::path>& log) = 0;

  // True when a TCP connection to 127.0.0.1:`port` is made within `timeout`.
  // Nothing is sent; the socket is closed at once.
  virtual bool probe_tcp(std::uint16_t port, std::chrono::milliseconds timeout) = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  // Who listens on 127.0.0.1:`port`. Linux reads the owner of the socket
  // from the kernel's socket tables; Windows would take the user of the
  // process that owns the TCP row.
  virtual ListenerOwner loopback_listener_owner(std::uint16_t port) const = 0;

  // The full path of a program found on the search path.
  virtual std::optional<std::filesystem::path> find_program(std::string_view name) const = 0;
  // The folder of the running program's own file.
  virtual std::optional<std::filesystem::path> program_folder() const = 0;

  // The known folder, taken from its variable. On Linux an unset LOCALAPPDATA
  // gives $XDG_DATA_HOME, else ~/.local/share, and an unset USERPROFILE gives
  // $HOME. None when nothing names it.
  std::optional<std::filesystem::path> known_folder(KnownFolder folder) const;
};

std::unique_ptr<System> make_system();

}  // namespace platform
