#include "tests/windows/support/menus.h"

#include <chrono>
#include <string_view>
#include <thread>

namespace platform::testing_windows {
namespace {

using namespace std::chrono_literals;

// The pop-up menu that the thread shows, if any.
HWND shown_menu_of(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM out) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

std::vector<std::wstring> type_into_menu(const std::function<void()>& open,
                                         const std::vector<WPARAM>& keys) {
  std::vector<std::wstring> entries;
  const DWORD owner = GetCurrentThreadId();
  std::thread typist([keys, owner, &entries] {
    HWND menu = nullptr;
    for (int i = 0; i < 250 && !menu; ++i) {
      menu = shown_menu_of(owner);
      if (!menu) std::this_thread::sleep_for(20ms);
    }
    // No menu: the test fails, and the message loop must not wait on.
    if (!menu) {
      PostThreadMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
      return;
    }
    auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(handle); ++i) {
      wchar_t text[128] = {};
      GetMenuStringW(handle, i, text, 128, MF_BYPOSITION);
      const bool grayed = GetMenuState(handle, i, MF_BYPOSITION) & MF_GRAYED;
      entries.push_back(grayed ? L"[" + std::wstring(text) + L"]" : text);
    }
    for (WPARAM key : keys) {
      PostMessageW(menu, WM_KEYDOWN, key, 0);
      std::this_thread::sleep_for(20ms);
    }
  });
  open();
  typist.join();
  return entries;
}

}  // namespace platform::testing_windows
