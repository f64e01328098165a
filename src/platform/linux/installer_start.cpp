// Self-update on Linux. The program ships as an AppImage: one executable file
// that the user keeps wherever they like (often ~/Applications) and runs
// directly, with no package manager involved. So an update is the new AppImage
// (or a ZIP holding it), and installing it means what an AppImage user
// expects: the new file replaces the old one at the same path, atomically, and
// the program starts again from there.
//
// The new file is written beside the old one (same folder, so the rename
// cannot cross file systems), given the old file's permissions, flushed to
// disk, and renamed over the old path; the folder is flushed too. The running
// process keeps its open image of the old file, so replacing it is safe. Then
// the application cleans up, the new program is started with the same
// arguments, and this process ends with exit code 0. Only bytes whose
// signature has been checked reach this file, and a failed write leaves the
// old program untouched.
#if defined(__linux__)

#include "src/platform/update/installer_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/platform/linux/process.h"
#include "src/platform/linux/unique_fd.h"
#include "src/platform/update/installer_package.h"

namespace platform {
namespace {

Error os_error(const std::string& what) {
  return fail(Error::Code::Io, what + ": " + std::strerror(errno));
}

std::optional<PackageKind> choose_elf(const std::filesystem::path& file) {
  std::array<char, 4> magic{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(magic.data(), magic.size())) return std::nullopt;
  if (magic != std::array<char, 4>{0x7F, 'E', 'L', 'F'}) return std::nullopt;
  return PackageKind::Elf;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `bytes` beside `program` and renames the new file over it.
Result<void> replace_program(const std::filesystem::path& program,
                             std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = program.parent_path();
  std::string temp = (folder / ("." + program.filename().string() + ".update-XXXXXX")).string();
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) return os_error("could not write the update beside " + program.string());

  struct stat old_stat {};
  mode_t mode = ::stat(program.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) | 0500 : 0755;
  bool written =
      write_all(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  fd.reset();
  if (!written || ::rename(temp.c_str(), program.c_str()) != 0) {
    Error error = os_error("could not install the update at " + program.string());
    ::unlink(temp.c_str());
    return error;
  }
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return {};
}

// This process's arguments after the program name, to start the new program
// the way this one was started.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

// The new program keeps the standard streams and gets none of this
// process's other descriptors.
Result<void> start_program(const std::filesystem::path& program) {
  auto started = linux_process::start({.program = program,
                                       .args = own_arguments(),
                                       .environment = std::nullopt,
                                       .input = StandardInput::Inherit});
  if (!started)
    return fail(Error::Code::Io, "could not start the updated program: " + started.error().message);
  return {};
}

}  // namespace

Result<void> start_installer(std::span<const std::uint8_t> package, InstallMode,
                             const std::filesystem::path& program, const InstallHooks& hooks) {
  static constexpr PackageKind kDirect[] = {PackageKind::Elf};
  auto installer = extract_installer(package, kDirect, choose_elf);
  if (!installer) return installer.error();
  if (auto replaced = replace_program(program, installer->bytes); !replaced) return replaced;
  // The lock goes first, so that the new program becomes the instance; when
  // it cannot start, this one takes the lock back and goes on.
  if (hooks.before_exit) hooks.before_exit();
  if (auto started = start_program(program); !started) {
    if (hooks.after_failed_start) hooks.after_failed_start();
    return started;
  }
  (hooks.exit_process ? hooks.exit_process : exit_now)(0);
  return {};
}

Result<std::filesystem::path> installed_program_path() {
  std::error_code ec;
  // A link to the AppImage is followed, so that the file itself is replaced.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage && *appimage) {
    auto real = std::filesystem::canonical(appimage, ec);
    return ec ? std::filesystem::path(appimage) : real;
  }
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty())
    return fail(Error::Code::NotFound, "Failed to determine updater package extract path.");
  return self;
}

void exit_now(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform

#endif
