// The system services on Windows: the environment read as UTF-16, files,
// processes without console windows, and the loopback probe.
#include "src/platform/system.h"

#include <windows.h>

#include <thread>

#include "src/platform/windows/process.h"
#include "src/platform/windows/tcp_probe.h"
#include "src/platform/windows/unique_handle.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

using windows::narrow_exact;
using windows::system_error_text;
using windows::UniqueHandle;
using windows::widen;

// Holds no state of its own. Files and the environment are handled here, while processes, program
// search and port checks go to the functions in platform::windows.
class WindowsSystem final : public System {
 public:
  std::optional<std::string> environment_variable(std::string_view name) const override {
    const std::wstring wide_name = widen(name);
    // With no buffer the call returns the size needed, including the null: 4 for "abc".
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;  // unset: a set value needs room for its null
    std::wstring value;
    // The variable may change between two calls: ask until the value fits.
    for (;;) {
      value.assign(size, L'\0');
      // An empty value also returns 0, so the last error must be cleared first to tell it from a
      // variable that was removed in between.
      SetLastError(ERROR_SUCCESS);
      const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
      if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      // A result below `size` is the length without the null: "abc" gives 3 for a size of 4.
      // Otherwise it is the larger size now needed, and the loop asks again.
      if (got < size) {
        value.resize(got);
        return narrow_exact(value);
      }
      size = got;
    }
  }

  std::vector<std::string> environment() const override {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its null.
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
      // Entries such as "=C:=C:\\" keep the current folder of each drive.
      if (entry[0] == L'=') continue;
      entries.push_back(windows::narrow(entry));
    }
    FreeEnvironmentStringsW(block);
    return entries;
  }

  bool exists(const std::filesystem::path& path) const override {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    return std::filesystem::exists(path, error);
  }

  Result<std::string> read_file(const std::filesystem::path& path) const override {
    // Full sharing lets other programs go on writing, renaming or deleting the file while it is
    // read, and lets files they hold open for writing be opened here.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      // Read at once, before another system call can replace it.
      const DWORD code = GetLastError();
      const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
      return fail(missing ? Error::Code::NotFound : Error::Code::Io, system_error_text(code));
    }
    // Only files on disk: a pipe or a device in its place would block or
    // never end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
      return fail(Error::Code::Io, "not a regular file");
    std::string content;
    char buffer[8192];
    DWORD got = 0;
    for (;;) {
      if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
        return fail(Error::Code::Io, system_error_text(GetLastError()));
      // A successful read of 0 bytes marks the end of the file, so an empty file gives an empty
      // string and not an error.
      if (got == 0) return content;
      content.append(buffer, got);
    }
  }

  Result<void> create_folders(const std::filesystem::path& path) override {
    std::error_code error;
    // Makes missing parents too. A folder that already exists is no error.
    std::filesystem::create_directories(path, error);
    if (error) return fail(Error::Code::Io, error.message());
    return {};
  }

  Result<CapturedRun> run_captured(const ProcessCommand& command) override {
    return windows::run_captured(command);
  }

  Result<int> run_discarding_output(const ProcessCommand& command) override {
    return windows::run_discarding_output(command);
  }

  Result<void> start_detached(const ProcessCommand& command,
                              const std::optional<std::filesystem::path>& log) override {
    return windows::start_detached(command, log);
  }

  bool probe_tcp(std::uint16_t port, std::chrono::milliseconds timeout) override {
    return windows::probe_loopback_port(port, timeout);
  }

  void sleep_for(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }

  ListenerOwner loopback_listener_owner(std::uint16_t port) const override {
    return windows::loopback_listener_owner(port);
  }

  std::optional<std::filesystem::path> find_program(std::string_view name) const override {
    return windows::find_on_search_path(name);
  }

  std::optional<std::filesystem::path> program_folder() const override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got =
          GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (got == 0) return std::nullopt;
      // A path that does not fit is cut and the result equals the buffer size, so only a smaller
      // result is a whole path.
      if (got < buffer.size()) {
        buffer.resize(got);
        return std::filesystem::path(buffer).parent_path();
      }
      // Windows paths stay below 32768 characters. Doubling from 260 goes 520, 1040 and so on up
      // to 33280, which is the last size tried.
      if (buffer.size() >= 32768) return std::nullopt;
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

std::unique_ptr<System> make_system() {
  return std::make_unique<WindowsSystem>();
}

}  // namespace platform
