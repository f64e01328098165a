// Watching a path for the App. A thread of the watch's own waits for the
// system's notices of names made, removed or renamed in the path's folder or,
// while that folder is missing, in the nearest folder above it that exists,
// going down as the folders on the way are made and up again as they go.
// Each change reaches the main thread through a message window of the
// watch's own, so that nothing of the watch is called once it has gone.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>

#include "src/platform/windows/app.h"
#include "src/platform/windows/unique_handle.h"
#include "src/platform/windows/wide_text.h"
#include "src/platform/windows/window_class.h"

namespace platform {
namespace {

using namespace windows;

constexpr wchar_t kWatchClass[] = L"VelmoQuillanthorpe.PathWatch";
constexpr UINT kChanged = WM_APP + 1;
constexpr UINT kEnd = WM_APP + 2;
constexpr DWORD kNameChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
// How long a watch with no folder to wait on (its drive gone), or whose
// folder gives errors, waits before it looks again.
constexpr DWORD kLookAgainMs = 2000;

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The nearest of the path's folder and the folders above it that exists;
// empty when there is none.
std::filesystem::path nearest_folder(const std::filesystem::path& path) {
  std::error_code error;
  for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (std::filesystem::is_directory(folder, error)) return folder;
    if (folder == folder.parent_path()) break;
  }
  return {};
}

// The name in `folder` that leads to `path`: the path's own in its folder,
// else the first folder on the way.
std::wstring name_towards(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path rest = path.lexically_relative(folder);
  return rest.empty() ? std::wstring() : rest.begin()->wstring();
}

// Whether a filled notice buffer names `name`; a buffer too small for all
// that happened comes back empty and counts as naming everything.
bool names(const std::byte* buffer, DWORD bytes, std::wstring_view name) {
  if (bytes == 0) return true;
  for (DWORD at = 0;;) {
    const auto* notice = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
    if (same_name({notice->FileName, notice->FileNameLength / sizeof(wchar_t)}, name)) return true;
    if (notice->NextEntryOffset == 0) return false;
    at += notice->NextEntryOffset;
  }
}

class WindowsPathWatch final : public PathWatch {
 public:
  // On the main thread, where the changes are then told.
  static Result<std::shared_ptr<PathWatch>> start(std::filesystem::path path,
                                                  std::function<void()> on_change) {
    if (auto registered = register_window_class(kWatchClass, procedure); !registered)
      return registered.error();
    UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HWND window = CreateWindowExW(0, kWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!stop.valid() || !window) {
      const DWORD code = GetLastError();
      if (window) DestroyWindow(window);
      return fail(Error::Code::Internal, "the path cannot be watched: " + system_error_text(code));
    }
    auto watch = std::shared_ptr<WindowsPathWatch>(
        new WindowsPathWatch(std::move(path), std::move(on_change), window, std::move(stop)));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(watch.get()));
    watch->m_thread = std::thread([raw = watch.get()] { raw->watch(); });
    return std::shared_ptr<PathWatch>(std::move(watch));
  }

  ~WindowsPathWatch() override {
    SetEvent(m_stop.get());
    if (m_thread.joinable()) m_thread.join();
    // Changes posted but not yet told go with the window, on its own thread.
    if (GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId()) {
      end_window(m_window);
    } else {
      SendMessageW(m_window, kEnd, 0, 0);
    }
  }

 private:
  WindowsPathWatch(std::filesystem::path path, std::function<void()> on_change, HWND window,
                   UniqueHandle stop)
      : m_path(std::move(path)),
        m_on_change(std::move(on_change)),
        m_window(window),
        m_stop(std::move(stop)) {}

  static void end_window(HWND window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* watch = reinterpret_cast<WindowsPathWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kEnd) {
      end_window(window);
      return 0;
    }
    if (message == kChanged) {
      if (watch && watch->m_on_change) watch->m_on_change();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void tell_change() const { PostMessageW(m_window, kChanged, 0, 0); }

  // The watching thread, until the stop event.
  void watch() {
    UniqueHandle noticed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    alignas(FILE_NOTIFY_INFORMATION) std::byte buffer[16 * 1024];
    std::filesystem::path watched;
    UniqueHandle folder;
    bool moved = false;
    for (;;) {
      if (const auto nearest = nearest_folder(m_path); nearest != watched || !folder.valid()) {
        // A folder on the way came or went: the path may have too.
        moved = moved || (!watched.empty() && nearest != watched);
        watched = nearest;
        folder.reset(watched.empty()
                         ? nullptr
                         : CreateFileW(watched.c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
      }
      OVERLAPPED overlapped{};
      overlapped.hEvent = noticed.get();
      ResetEvent(noticed.get());
      if (!folder.valid() || !ReadDirectoryChangesW(folder.get(), buffer, sizeof buffer, FALSE,
                                                    kNameChanges, nullptr, &overlapped, nullptr)) {
        folder.reset();
        if (WaitForSingleObject(m_stop.get(), kLookAgainMs) == WAIT_OBJECT_0) return;
        continue;
      }
      // Told once the new folder is watched, so that nothing made in it
      // between the move and the first notice goes unseen.
      if (moved) tell_change();
      moved = false;
      const HANDLE events[] = {m_stop.get(), noticed.get()};
      if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        CancelIoEx(folder.get(), &overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
        return;
      }
      DWORD bytes = 0;
      if (!GetOverlappedResult(folder.get(), &overlapped, &bytes, FALSE)) {
        // The folder itself has gone: the next round looks above it. One that
        // is still there is asked again only after a while.
        folder.reset();
        if (nearest_folder(m_path) == watched &&
            WaitForSingleObject(m_stop.get(), kLookAgainMs) == WAIT_OBJECT_0)
          return;
        continue;
      }
      // Below the path's own folder the names on the way only move the watch.
      if (watched == m_path.parent_path() && names(buffer, bytes, name_towards(m_path, watched)))
        tell_change();
    }
  }

  const std::filesystem::path m_path;
  const std::function<void()> m_on_change;
  const HWND m_window;
  UniqueHandle m_stop;
  std::thread m_thread;
};

}  // namespace

Result<std::shared_ptr<PathWatch>> WindowsApp::watch_path(const std::filesystem::path& path,
                                                          std::function<void()> on_change) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error)
    return fail(Error::Code::InvalidInput, "the path cannot be watched: " + error.message());
  Result<std::shared_ptr<PathWatch>> made = fail(Error::Code::Internal, "no watch was made");
  run_on_main_and_wait(
      [&] { made = WindowsPathWatch::start(absolute.lexically_normal(), std::move(on_change)); });
  return made;
}

}  // namespace platform
