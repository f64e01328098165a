// Self-update on Linux. The program is installed in one of two ways, and an
// update replaces the whole of it in one step either way:
//
// - An AppImage: one executable file that the user keeps wherever they like
//   and runs directly. The update is the new AppImage (or a ZIP holding it);
//   it is written beside the old file (same folder, so the rename cannot
//   cross file systems), given the old file's permissions, flushed, and
//   renamed over it.
// - A plain folder (launcher, window program, engine and web files): the
//   update is a ZIP of the whole folder. It is unpacked into a new folder
//   beside the old one, checked to hold a whole program, flushed, and the two
//   folders trade places in one atomic rename (renameat2 with
//   RENAME_EXCHANGE); then the old one is removed. A file system that cannot
//   exchange two names refuses the update rather than leave a moment with no
//   program at the path.
//
// Until that last rename the old program is untouched, so an update cut short
// at any point (a failed write, a full disk, the process killed) leaves it
// working; what an interrupted update left beside it is removed by the next
// one. The running process keeps its open images of the old files. Then the
// application cleans up (the instance lock goes), the new program is started
// with the same arguments (for a folder, through its launcher), and this
// process ends with exit code 0. Only bytes whose signature has been checked
// get this far.
#if defined(__linux__)

#include <fcntl.h>
#include <stdio.h>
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
#include "src/platform/update/installer/package.h"
#include "src/platform/update/installer/start.h"
#include "src/platform/update/installer/zip_unpack.h"

namespace platform {
namespace {

constexpr std::uint64_t kMaxUnpackedBytes = 2ull * 1024 * 1024 * 1024;

Error os_error(const std::string& what) {
  return fail(Error::Code::Io, what + ": " + std::strerror(errno));
}

// An AppImage (type 2) is an ELF file with "AI" and 2 in its identification
// padding; a plain program, such as the launcher in a folder's ZIP, is not.
bool is_appimage(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 11> kMagic = {0x7F, 'E', 'L', 'F', 0, 0,
                                                          0,    0,   'A', 'I', 2};
  if (bytes.size() < kMagic.size()) return false;
  for (std::size_t i = 0; i < kMagic.size(); ++i)
    if ((i < 4 || i >= 8) && bytes[i] != kMagic[i]) return false;
  return true;
}

std::optional<PackageKind> choose_appimage(const std::filesystem::path& file) {
  std::array<char, 11> head{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(head.data(), head.size())) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
  return is_appimage({bytes, head.size()}) ? std::optional(PackageKind::Elf) : std::nullopt;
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

void sync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// Flushes every file and folder below `folder`, and the folder itself.
bool sync_tree(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    UniqueFd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || ::fsync(fd.get()) != 0) return false;
  }
  sync_folder(folder);
  return !error;
}

// Writes `bytes` beside `program` and renames the new file over it.
Result<void> replace_file(const std::filesystem::path& program,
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
  sync_folder(folder);
  return {};
}

// The name prefix of what an update of `folder` puts beside it.
std::string beside_prefix(const std::filesystem::path& folder) {
  return "." + folder.filename().string() + ".update-";
}

// What an earlier update left beside `folder` when it was cut short.
void remove_leftovers(const std::filesystem::path& folder) {
  const std::string prefix = beside_prefix(folder);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

// A ZIP may hold the folder's contents, or one folder that holds them.
std::filesystem::path program_root(const std::filesystem::path& unpacked,
                                   const std::filesystem::path& launcher) {
  std::error_code error;
  if (std::filesystem::exists(unpacked / launcher, error)) return unpacked;
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(unpacked, error))
    entries.push_back(entry.path());
  if (entries.size() == 1 && std::filesystem::is_directory(entries.front(), error))
    return entries.front();
  return unpacked;
}

Result<void> check_whole(const std::filesystem::path& root, const InstallHooks& hooks) {
  std::error_code error;
  for (const auto& needed : hooks.folder_must_hold) {
    if (!std::filesystem::exists(root / needed, error))
      return fail(Error::Code::InvalidInput,
                  "the update is not a whole program: it has no " + needed.string());
  }
  if (::access((root / hooks.folder_launcher).c_str(), X_OK) != 0)
    return fail(Error::Code::InvalidInput, "the update's " + hooks.folder_launcher.string() +
                                               " is not a program that can be started");
  return {};
}

void told(const InstallHooks& hooks, std::string_view step) {
  if (hooks.step_done) hooks.step_done(step);
}

// Unpacks the program beside `folder`, then makes it the folder's contents
// in one exchange. Gives the old program's new place, for removal.
Result<std::filesystem::path> replace_folder(const std::filesystem::path& folder,
                                             std::span<const std::uint8_t> package,
                                             const InstallHooks& hooks) {
  if (hooks.folder_launcher.empty())
    return fail(Error::Code::Internal, "the program folder's launcher is not known");
  if (detect_package_kind(package) != PackageKind::Zip)
    return fail(Error::Code::InvalidInput, "the update is not a ZIP of the program's folder");
  remove_leftovers(folder);

  std::string staging = (folder.parent_path() / (beside_prefix(folder) + "XXXXXX")).string();
  if (!::mkdtemp(staging.data()))
    return os_error("could not unpack the update beside " + folder.string());
  const std::filesystem::path unpacked(staging);
  auto discard = [&unpacked](Error error) -> Error {
    std::error_code ignored;
    std::filesystem::remove_all(unpacked, ignored);
    return error;
  };
  if (auto files = unpack_zip(package, unpacked, kMaxUnpackedBytes); !files)
    return discard(files.error());
  const std::filesystem::path root = program_root(unpacked, hooks.folder_launcher);
  if (auto whole = check_whole(root, hooks); !whole) return discard(whole.error());
  struct stat old_stat {};
  if (::stat(folder.c_str(), &old_stat) == 0) ::chmod(root.c_str(), old_stat.st_mode & 07777);
  if (!sync_tree(root)) return discard(os_error("could not write the update to disk"));
  told(hooks, "staged");

  if (::renameat2(AT_FDCWD, root.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0) {
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    Error error =
        unsupported ? fail(Error::Code::Unsupported, "the file system of " + folder.string() +
                                                         " cannot replace the program in one step")
                    : os_error("could not put the update in place of " + folder.string());
    return discard(error);
  }
  sync_folder(folder.parent_path());
  told(hooks, "swapped");
  // The old program now lies where the new one was unpacked.
  return unpacked;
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
  std::filesystem::path to_start = program;
  std::error_code error;
  if (std::filesystem::is_directory(program, error)) {
    auto old = replace_folder(program, package, hooks);
    if (!old) return old.error();
    std::filesystem::remove_all(*old, error);
    to_start = program / hooks.folder_launcher;
  } else {
    static constexpr PackageKind kDirect[] = {PackageKind::Elf};
    auto installer = extract_installer(package, kDirect, choose_appimage);
    if (!installer) return installer.error();
    if (!is_appimage(installer->bytes))
      return fail(Error::Code::InvalidInput, "the update is not an AppImage");
    if (auto replaced = replace_file(program, installer->bytes); !replaced) return replaced;
  }
  // The lock goes first, so that the new program becomes the instance; when
  // it cannot start, this one takes the lock back and goes on.
  if (hooks.before_exit) hooks.before_exit();
  if (auto started = start_program(to_start); !started) {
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
  if (ec || self.empty() || !self.has_parent_path())
    return fail(Error::Code::NotFound, "Failed to determine updater package extract path.");
  return self.parent_path();
}

void exit_now(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform

#endif
