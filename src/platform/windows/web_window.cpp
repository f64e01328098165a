/*
 * Builds a top-level window around one WebView2 view and keeps the two in step. Creation checks
 * for the runtime, opens the window, waits for the environment and then the controller while
 * messages keep flowing, sets up the view and navigates last. Window messages find their object
 * through the window's user data and pass size, focus and closing on to the controller. Once the
 * window is destroyed m_window is null, and on_window answers NotFound from then on.
 */
#include "src/platform/windows/web_window.h"

#include <shellscalingapi.h>

#include <cmath>

#include "src/platform/bridge/bridge_script.h"
#include "src/platform/windows/app.h"
#include "src/platform/windows/com_object.h"
#include "src/platform/windows/icon.h"
#include "src/platform/windows/scheme.h"
#include "src/platform/windows/webview2_loader.h"
#include "src/platform/windows/webview_error.h"
#include "src/platform/windows/wide_text.h"
#include "src/platform/windows/window_class.h"

namespace platform {
namespace {

using namespace windows;

constexpr wchar_t kWindowClass[] = L"VelmoQuillanthorpe.Window";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// 96 DPI is Windows' 100% scale and stands in when the monitor cannot be asked, so the result is
// not 0.
UINT dpi_of_monitor(HMONITOR monitor) {
  UINT x = 96;
  UINT y = 96;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) return 96;
  return x;
}

// At 144 DPI, 100 logical units become 100 * 144 / 96 = 150 pixels. Fractions go to the nearest
// pixel: 101 units at 120 DPI are 126.25, so 126.
int to_physical(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / 96.0));
}

// The outer size of a window whose content area is `inner` logical units.
SIZE outer_size(LogicalSize inner, UINT dpi) {
  RECT rect{0, 0, to_physical(inner.width, dpi), to_physical(inner.height, dpi)};
  // The rectangle grows outwards around the content, so left and top can turn negative; the size
  // therefore comes from the differences. FALSE says the window has no menu bar.
  AdjustWindowRectExForDpi(&rect, kWindowStyle, FALSE, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The view's profile lies with the program's own data, not beside the
// program, where it could not be written once installed.
RuntimeRequest runtime_request(const AppContext& context) {
  RuntimeRequest request;
  wchar_t local[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  const std::string& owner = context.identifier.empty() ? context.product_name : context.identifier;
  // A count of 0 means the variable is not set, and a value too long for the buffer gives the size
  // needed, which is above MAX_PATH. In both cases, or without an owner name, the folder stays
  // unset.
  if (n > 0 && n < MAX_PATH && !owner.empty()) {
    request.user_data_folder =
        (std::filesystem::path(std::wstring(local, n)) / widen(owner) / L"EBWebView").wstring();
  }
  return request;
}

// One completion of the runtime, filled in whenever it comes.
template <typename Made>
struct Completion {
  // Tells a call that has finished, well or badly, from one still under way; open_view waits on
  // this and reads the other fields only afterwards.
  bool done = false;
  HRESULT result = E_PENDING;
  ComPtr<Made> made;
};

// The handler holds a share of the completion, so a result that comes after open_view has given up
// still lands in live memory.
template <typename Handler, typename Made>
ComPtr<Handler> completion_handler(std::shared_ptr<Completion<Made>> completion) {
  return Callback<Handler, HRESULT, Made*>::make([completion](HRESULT result, Made* made) {
    completion->result = result;
    completion->made = ComPtr<Made>::share(made);
    completion->done = true;
    return S_OK;
  });
}

}  // namespace

WindowsWebWindow::WindowsWebWindow(WindowsApp& app, const WindowOptions& options)
    : m_app(app),
      m_label(options.label),
      m_min_size(options.min_inner_size),
      m_background(options.background),
      m_navigation_policy(options.navigation_policy) {}

Result<std::shared_ptr<WindowsWebWindow>> WindowsWebWindow::create(WindowsApp& app,
                                                                   const WindowOptions& options) {
  // Without a runtime no window shows at all.
  std::wstring version;
  if (HRESULT found = available_webview2_version(runtime_request(app.context()), version);
      FAILED(found))
    return webview_error("the Microsoft Edge WebView2 runtime", found);
  // Any early return below drops `self`, and the destructor then takes down whatever had been made
  // so far.
  std::shared_ptr<WindowsWebWindow> self(new WindowsWebWindow(app, options));
  if (auto opened = self->open_window(options); !opened) return opened.error();
  if (auto view = self->open_view(); !view) return view.error();
  // Scripts, the resource filter and the view's set-up go in before Navigate, because a script
  // added later would miss the first document.
  self->configure_view();
  self->watch_view();
  if (HRESULT navigated = self->m_view->Navigate(widen(options.url).c_str()); FAILED(navigated))
    return webview_error("opening " + options.url, navigated);
  return self;
}

// The controller is closed before the window that hosts it goes. If WM_DESTROY has already been
// handled, controller, view and window are null here, and the environment, brush and icon are what
// remains to free.
WindowsWebWindow::~WindowsWebWindow() {
  if (m_controller) m_controller->Close();
  m_view.reset();
  m_controller.reset();
  m_environment.reset();
  if (m_window) {
    // It goes with its owner: no message reaches this object any more.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    // With the pointer cleared, WM_DESTROY takes the default path, so this way out does not call
    // window_destroyed.
    DestroyWindow(m_window);
  }
  if (m_brush) DeleteObject(m_brush);
  if (m_icon) DestroyIcon(m_icon);
}

Result<void> WindowsWebWindow::open_window(const WindowOptions& options) {
  if (auto registered =
          register_window_class(kWindowClass, window_procedure, LoadCursorW(nullptr, IDC_ARROW));
      !registered)
    return registered.error();
  // WM_ERASEBKGND paints with this brush, so it has to exist before the window does. GDI colours
  // have no alpha, so that part is left out.
  m_brush = CreateSolidBrush(RGB(m_background.red, m_background.green, m_background.blue));

  // A new window opens on the primary monitor, in its work area's middle
  // when it is to be centred.
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const SIZE size = outer_size(options.inner_size, dpi_of_monitor(primary));
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (options.centered == Centered::Yes && GetMonitorInfoW(primary, &monitor)) {
    const RECT& work = monitor.rcWork;
    // In a work area 1920 pixels wide starting at 0, a window of 816 opens at (1920 - 816) / 2 =
    // 552. A window larger than the area starts at its left and top edge, which keeps the title
    // bar in reach.
    x = work.left + std::max<int>(0, (work.right - work.left - size.cx) / 2);
    y = work.top + std::max<int>(0, (work.bottom - work.top - size.cy) / 2);
  }
  // `this` reaches WM_NCCREATE as the creation parameter, and m_window is set there, before this
  // call returns.
  HWND made = CreateWindowExW(0, kWindowClass, widen(options.title).c_str(), kWindowStyle, x, y,
                              size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!made) return fail(Error::Code::Internal, "the window: " + system_error_text(GetLastError()));

  const auto& icon = m_app.context().default_window_icon;
  m_icon = icon ? icon_from_image(*icon) : nullptr;
  // The program's own icon from LoadIconW is shared and must not be destroyed, so it stays out of
  // m_icon, which the destructor frees.
  HICON shown = m_icon
                    ? m_icon
                    : LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconResource));
  if (shown) {
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(shown));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(shown));
  }
  ShowWindow(m_window, SW_SHOWNORMAL);
  UpdateWindow(m_window);
  return {};
}

// Both objects arrive through callbacks that this thread's message loop delivers. Waiting without
// pumping messages would therefore never end.
Result<void> WindowsWebWindow::open_view() {
  constexpr const char* kEnded = "the program ended before its window was ready";
  auto environment = std::make_shared<Completion<ICoreWebView2Environment>>();
  HRESULT started = create_webview2_environment(
      runtime_request(m_app.context()),
      completion_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(environment)
          .get());
  if (FAILED(started)) return webview_error("the Microsoft Edge WebView2 runtime", started);
  if (!m_app.pump_until([&] { return environment->done; }))
    return fail(Error::Code::Internal, kEnded);
  // A success code without an object counts as a failure too, so m_environment is not null past
  // this point.
  if (FAILED(environment->result) || !environment->made)
    return webview_error("the Microsoft Edge WebView2 runtime", environment->result);
  m_environment = environment->made;

  auto controller = std::make_shared<Completion<ICoreWebView2Controller>>();
  started = m_environment->CreateCoreWebView2Controller(
      m_window,
      completion_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(controller)
          .get());
  if (FAILED(started)) return webview_error("the window's web view", started);
  if (!m_app.pump_until([&] { return controller->done; }))
    return fail(Error::Code::Internal, kEnded);
  if (FAILED(controller->result) || !controller->made)
    return webview_error("the window's web view", controller->result);
  m_controller = controller->made;
  HRESULT got = m_controller->get_CoreWebView2(m_view.put());
  if (FAILED(got) || !m_view) return webview_error("the window's web view", got);
  return {};
}

void WindowsWebWindow::configure_view() {
  // Older runtimes lack this interface; the view then keeps its default background.
  if (auto colored = m_controller.query<ICoreWebView2Controller2>()) {
    colored->put_DefaultBackgroundColor(
        {m_background.alpha, m_background.red, m_background.green, m_background.blue});
  }
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(m_view->get_Settings(settings.put())) && settings)
    settings->put_AreDevToolsEnabled(FALSE);
  // The window got its first WM_SIZE before there was a controller, so the bounds have to be set
  // once by hand.
  fit_view();
  m_controller->put_IsVisible(TRUE);

  // The bridge and the plugins' scripts run in every document, before its own.
  const AppSpec& spec = m_app.spec();
  auto add_script = [this](const std::string& source) {
    m_view->AddScriptToExecuteOnDocumentCreated(
        widen(source).c_str(),
        Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                 LPCWSTR>::make([](HRESULT, LPCWSTR) {
          return S_OK;
        }).get());
  };
  add_script(page_bridge_script(spec.invoke_key, "windows"));
  add_script(host_message_bridge_script(spec.invoke_key));
  for (const auto& plugin : spec.plugins) {
    if (!plugin.page_script.empty()) add_script(plugin.page_script);
  }
  m_view->AddWebResourceRequestedFilter(shell_scheme_filter().c_str(), kWebResourceContextAll);
}

void WindowsWebWindow::fit_view() {
  if (!m_controller || !m_window) return;
  RECT client{};
  GetClientRect(m_window, &client);
  m_controller->put_Bounds(client);
}

// NotFound stands as the answer until the change has run. m_window is tested on the main thread,
// where WM_DESTROY clears it, so the window cannot go between the test and the use. The locals can
// be captured by reference because the call waits.
Result<void> WindowsWebWindow::on_window(const std::function<void(HWND)>& change) const {
  Result<void> done = fail(Error::Code::NotFound, "the window `" + m_label + "` has closed");
  m_app.run_on_main_and_wait([&] {
    if (!m_window) return;
    change(m_window);
    done = {};
  });
  return done;
}

Result<void> WindowsWebWindow::unminimize() {
  return on_window([](HWND window) {
    // SW_RESTORE would also shrink a maximized window, so it is used only on a minimized one.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  });
}

Result<void> WindowsWebWindow::show() {
  return on_window([](HWND window) { ShowWindow(window, SW_SHOW); });
}

Result<void> WindowsWebWindow::set_focus() {
  return on_window([](HWND window) {
    SetForegroundWindow(window);
    SetFocus(window);
  });
}

LRESULT CALLBACK WindowsWebWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) {
  // The first message to carry the object's pointer. WM_GETMINMAXINFO comes even earlier, finds no
  // user data and gets the default handling.
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<WindowsWebWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WindowsWebWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT WindowsWebWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = m_window;
  switch (message) {
    case WM_SIZE:
      if (m_controller) {
        // A minimized window hides its view, which lets the view stop drawing; any other size
        // change shows it again and refits it.
        m_controller->put_IsVisible(wparam != SIZE_MINIMIZED);
        fit_view();
      }
      return 0;
    case WM_MOVE:
      // The view does not notice its parent moving, and some of its dialogs and accessibility
      // support depend on the position.
      if (m_controller) m_controller->NotifyParentWindowPositionChanged();
      return 0;
    case WM_SETFOCUS:
      // Hands the keyboard focus on to the page; otherwise it would stay with the frame window and
      // typing would not arrive.
      if (m_controller) m_controller->MoveFocus(0);  // programmatic
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, m_brush);
      // Says the background is done, so Windows does not erase it again.
      return 1;
    }
    case WM_GETMINMAXINFO:
      // The limit is an outer size worked out at the window's present DPI, so the content keeps
      // its logical minimum on every monitor. With both values at 0 the system's own limit stays.
      if (m_min_size.width > 0 || m_min_size.height > 0) {
        const SIZE least = outer_size(m_min_size, GetDpiForWindow(window));
        reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
      }
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // Taking the suggested rectangle keeps the window's apparent size on the new monitor. The
      // resize brings a WM_SIZE, which refits the view.
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // The object may outlive its window through other shared pointers, so what belongs to the
    // window is dropped here. m_window is cleared before the app is told, so alive() is already
    // false when window_destroyed runs.
    case WM_DESTROY:
      if (m_controller) m_controller->Close();
      m_view.reset();
      m_controller.reset();
      m_window = nullptr;
      m_app.window_destroyed();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace platform
