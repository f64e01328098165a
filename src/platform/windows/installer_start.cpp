// Starting a downloaded installer on Windows: the verified installer (or the
// first .exe or .msi in a verified ZIP) is written to a temporary folder and
// opened through the shell, then the process ends.
// shellapi.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "src/platform/update/installer_start.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>

#include "src/platform/temp_folder.h"
#include "src/platform/update/installer_package.h"

namespace platform {
namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::optional<std::string> system_root() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"SYSTEMROOT", buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::wstring wide(buffer, n);
  int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(n),
                                 nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), out.data(), size, nullptr,
                      nullptr);
  return out;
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
    if (!out) return fail(Error::Code::Io, "could not write " + path.string());
  }

  if (hooks.before_exit) hooks.before_exit();
  auto command = windows_installer_command(installer->kind, mode, path.string(), system_root());
  std::wstring parameters = widen(windows_command_line(command.arguments));
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", widen(command.program).c_str(), parameters.c_str(), nullptr, SW_SHOW));
  if (result <= 32) {
    if (hooks.after_failed_start) hooks.after_failed_start();
    return fail(Error::Code::Refused, shell_execute_error_text(result));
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
