// What the Windows back end tells pages about the desktop: screens, the
// pointer, the user's folders and how the program was installed; and
// showing items in Explorer.
// clang-format off
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
// clang-format on

#include "src/platform/windows/app.h"
#include "src/platform/windows/screen.h"
#include "src/platform/windows/shell_open.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

// Gives the folder where the shell places it now, so one the user has moved is still found. A
// failed lookup gives an empty result, which callers must expect.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::filesystem::path> found;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
    found = std::filesystem::path(path);
  // The shell allocates the text and leaves freeing it to us, even after a failed call; a null
  // pointer is accepted here.
  CoTaskMemFree(path);
  return found;
}

}  // namespace

std::vector<Monitor> WindowsApp::monitors() const {
  std::vector<Monitor> found;
  // The cast is needed because the hop to the main thread is not a const method. Waiting for the
  // task is what lets it fill a local by reference.
  const_cast<WindowsApp*>(this)->run_on_main_and_wait([&] {
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM out) -> BOOL {
          // The system takes a plain function pointer, so the lambda cannot capture; the vector
          // travels through the LPARAM instead.
          reinterpret_cast<std::vector<Monitor>*>(out)->push_back(
              windows::describe_monitor(monitor));
          // FALSE would end the enumeration after this monitor.
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
  });
  return found;
}

std::optional<Monitor> WindowsApp::primary_monitor() const {
  std::optional<Monitor> found;
  const_cast<WindowsApp*>(this)->run_on_main_and_wait([&] {
    // The primary monitor's top left corner is the origin of the desktop, so this point lies on
    // it.
    found = windows::describe_monitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  });
  return found;
}

// Asks directly, without the hop to the main thread. Coordinates can be negative on a monitor left
// of or above the primary one.
std::optional<PhysicalPosition> WindowsApp::cursor_position() const {
  POINT at{};
  if (!GetCursorPos(&at)) return std::nullopt;
  return PhysicalPosition{at.x, at.y};
}

Result<void> WindowsApp::reveal_in_folder(const std::filesystem::path& path) {
  Result<void> shown;
  run_on_main_and_wait([&] {
    PIDLIST_ABSOLUTE item = nullptr;
    // Explorer wants an item list rather than a path. Parsing fails when the item does not exist,
    // which leads to the fallback below.
    HRESULT result = SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
    if (SUCCEEDED(result)) {
      // With a count of zero, the list names the item itself: its parent folder opens with the
      // item selected.
      result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
      CoTaskMemFree(item);
    }
    if (SUCCEEDED(result)) return;
    // Without a shell that selects items, the folder that holds it opens.
    std::filesystem::path folder = path.has_relative_path() ? path.parent_path() : path;
    shown = windows::open_address(windows::narrow(folder.wstring()));
  });
  return shown;
}

std::optional<std::filesystem::path> WindowsApp::user_folder(UserFolder kind) const {
  switch (kind) {
    case UserFolder::Audio:
      return known_folder(FOLDERID_Music);
    case UserFolder::Cache:
    // Cache and LocalData share one folder, as Config and Data do below, so clearing one of a pair
    // clears the other.
    case UserFolder::LocalData:
      return known_folder(FOLDERID_LocalAppData);
    case UserFolder::Config:
    case UserFolder::Data:
      return known_folder(FOLDERID_RoamingAppData);
    case UserFolder::Desktop:
      return known_folder(FOLDERID_Desktop);
    case UserFolder::Document:
      return known_folder(FOLDERID_Documents);
    case UserFolder::Download:
      return known_folder(FOLDERID_Downloads);
    case UserFolder::Font:
      return known_folder(FOLDERID_Fonts);
    case UserFolder::Home:
      return known_folder(FOLDERID_Profile);
    case UserFolder::Picture:
      return known_folder(FOLDERID_Pictures);
    case UserFolder::Public:
      return known_folder(FOLDERID_Public);
    case UserFolder::Template:
      return known_folder(FOLDERID_Templates);
    case UserFolder::Video:
      return known_folder(FOLDERID_Videos);
    case UserFolder::Executable:
    case UserFolder::Runtime:
      break;  // Windows has no such folder
  }
  return std::nullopt;
}

std::optional<std::string> WindowsApp::bundle_type() const {
  // The program's installer leaves its uninstaller beside the program.
  auto folder = resource_dir();
  // With an error code the check does not throw; a file that cannot be looked at counts as absent.
  std::error_code error;
  if (folder && std::filesystem::is_regular_file(*folder / "uninstall.exe", error)) return "nsis";
  return std::nullopt;
}

}  // namespace platform
