// Starting a downloaded installer on Windows: the verified installer (or the
// first .exe or .msi in a verified ZIP) is written to a temporary folder and
// opened through the shell, then the process ends.
#include "src/platform/update/installer/start.h"

// shellapi.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>

#include "src/platform/temp_folder.h"
#include "src/platform/update/installer/package.h"
#include "src/platform/windows/shell_open.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

// The arguments the program was started with, all but its path.
std::vector<std::string> program_arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words && i < count; ++i) arguments.push_back(windows::narrow(words[i]));
  if (words) LocalFree(words);
  return arguments;
}

std::optional<PackageKind> choose_by_extension(const std::filesystem::path& file) {
  std::wstring ext = file.extension().wstring();
  for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  if (ext == L".exe") return PackageKind::Executable;
  if (ext == L".msi") return PackageKind::MsiPackage;
  return std::nullopt;
}

}  // namespace

Result<void> start_installer(std::span<const std::uint8_t> package, InstallMode mode,
                             const std::filesystem::path&, const InstallHooks& hooks) {
  static constexpr PackageKind kDirect[] = {PackageKind::Executable, PackageKind::MsiPackage};
  auto installer = extract_installer(package, kDirect, choose_by_extension);
  if (!installer) return installer.error();

  auto folder = TempFolder::create("VelmoQuillanthorpe-update-");
  if (!folder) return folder.error();
  auto path = folder->path() /
              (installer->kind == PackageKind::MsiPackage ? "installer.msi" : "installer.exe");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(installer->bytes.data()),
              static_cast<std::streamsize>(installer->bytes.size()));
    if (!out) return fail(Error::Code::Io, "could not write " + windows::narrow(path.wstring()));
  }

  if (hooks.before_exit) hooks.before_exit();
  auto command = windows_installer_command(installer->kind, mode, windows::narrow(path.wstring()),
                                           windows::system_root());
  add_relaunch_arguments(command, installer->kind, program_arguments());
  if (auto opened = windows::open_with_shell(command); !opened) {
    if (hooks.after_failed_start) hooks.after_failed_start();
    return opened.error();
  }
  folder->keep();  // the installer runs on after this process
  (hooks.exit_process ? hooks.exit_process : exit_now)(0);
  return {};
}

Result<std::filesystem::path> installed_program_path() {
  std::wstring buffer(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size())
    return fail(Error::Code::NotFound, "Failed to determine updater package extract path.");
  buffer.resize(n);
  return std::filesystem::path(buffer);
}

void exit_now(int code) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
