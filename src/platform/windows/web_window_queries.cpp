// What a page may ask of its window beyond the shell's own use: its state,
// the maximize toggle, the developer tools and pop-up menus.
#include "src/platform/windows/app.h"
#include "src/platform/windows/screen.h"
#include "src/platform/windows/tray.h"
#include "src/platform/windows/web_window.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

using namespace windows;

// The apps' theme the user chose in the Settings app; light when unset.
std::optional<Theme> desktop_theme() {
  DWORD light = 1;
  DWORD size = sizeof light;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
    return Theme::Light;
  return light ? Theme::Light : Theme::Dark;
}

}  // namespace

Result<WindowFacts> WindowsWebWindow::facts() const {
  Result<WindowFacts> answer =
      fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    HWND window = m_window;
    if (!window) return;
    WindowFacts facts;
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(
        GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    facts.title = narrow(title);
    facts.theme = desktop_theme();
    facts.scale_factor = window_scale(window);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    facts.inner_position = {origin.x, origin.y};
    facts.inner_size = {static_cast<std::uint32_t>(client.right),
                        static_cast<std::uint32_t>(client.bottom)};
    facts.webview_size = facts.inner_size;
    RECT outer{};
    GetWindowRect(window, &outer);
    facts.outer_position = {outer.left, outer.top};
    facts.outer_size = {static_cast<std::uint32_t>(outer.right - outer.left),
                        static_cast<std::uint32_t>(outer.bottom - outer.top)};
    facts.monitor = describe_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    facts.always_on_top = GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST;
    facts.decorated = (style & WS_CAPTION) == WS_CAPTION;
    facts.enabled = IsWindowEnabled(window);
    facts.focused = GetForegroundWindow() == window;
    facts.maximizable = style & WS_MAXIMIZEBOX;
    facts.maximized = IsZoomed(window);
    facts.minimizable = style & WS_MINIMIZEBOX;
    facts.minimized = IsIconic(window);
    facts.resizable = style & WS_THICKFRAME;
    facts.visible = IsWindowVisible(window);
    answer = std::move(facts);
  });
  return answer;
}

Result<void> WindowsWebWindow::toggle_maximize() {
  return on_window(
      [](HWND window) { ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE); });
}

// The runtime opens its tools' own window; it offers no way to close it.
Result<void> WindowsWebWindow::toggle_devtools() {
  Result<void> done = fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    if (!m_view) return;
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(m_view->get_Settings(settings.put())) && settings)
      settings->put_AreDevToolsEnabled(TRUE);
    m_view->OpenDevToolsWindow();
    done = {};
  });
  return done;
}

Result<void> WindowsWebWindow::popup_menu(std::shared_ptr<Menu> menu,
                                          MenuEventHandler on_menu_event,
                                          std::optional<PhysicalPosition> at) {
  if (!menu || !is_service_menu(*menu))
    return fail(Error::Code::InvalidInput, "a menu of another tray service");
  std::weak_ptr<WindowsWebWindow> weak = weak_from_this();
  return on_window([&](HWND window) {
    POINT point{};
    if (at) {
      point = {at->x, at->y};
      ClientToScreen(window, &point);
    } else {
      GetCursorPos(&point);
    }
    // The menu runs its own loop; the page's call is answered first, as on
    // the other desktops, and the menu opens from the main loop after.
    m_app.run_on_main_thread([weak, menu, on_menu_event, point] {
      if (auto self = weak.lock(); self && self->m_window)
        show_popup_menu(self->m_app, self->m_window, *menu, on_menu_event, point);
    });
  });
}

}  // namespace platform
