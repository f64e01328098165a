#pragma once

#include <windows.h>

#include <memory>

#include "src/platform/tray.h"

namespace platform::windows {

// Tray support of the Windows back end, used on the thread that runs the
// message loop (the main thread).
//
// Each tray is one notification-area icon (Shell_NotifyIconW) owned by a
// hidden window of the class "VelmoQuillanthorpe.Tray" whose title is the
// tray's id. A click on the icon, with either button, opens the menu at the
// pointer; a chosen item reaches the tray's handler with the item's id. When
// the taskbar is made again (Explorer restarted), the icon is added again.
// The icon goes when the tray does.
std::unique_ptr<TrayService> make_tray_service();

// Whether `menu` was made by the tray service above.
bool is_service_menu(const Menu& menu);

// Shows `menu` (made by the tray service) at `at` (screen pixels) for the
// window `owner`, and waits until it closes; an item chosen reaches
// `on_menu_event` with its id.
void show_popup_menu(App& app, HWND owner, const Menu& menu, const MenuEventHandler& on_menu_event,
                     POINT at);

// The class of the trays' hidden windows.
inline constexpr wchar_t kTrayWindowClass[] = L"VelmoQuillanthorpe.Tray";
// The message the icon sends to its window; its lParam is the mouse message.
inline constexpr unsigned kTrayCallbackMessage = 0x8000 + 1;  // WM_APP + 1

}  // namespace platform::windows
