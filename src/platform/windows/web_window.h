#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "src/platform/window.h"
#include "src/platform/windows/com_ptr.h"
#include "src/platform/windows/webview2.h"

namespace platform {

class WindowsApp;

// A top-level window holding one WebView2 view with the shell's bridge and
// page scripts. Lives on the main thread.
//
// The view serves the embedded files on SHELL_ORIGIN, takes page calls over
// its message channel (the top document's only; a subframe's are refused),
// asks the window's navigation rule before any frame moves and before a new
// window, opens no window of its own, puts downloads into the user's
// Downloads folder without replacing a file and tells the page where they
// went, denies every permission a page asks for and has the developer tools
// off.
class WindowsWebWindow final : public Window,
                               public std::enable_shared_from_this<WindowsWebWindow> {
 public:
  // Makes the window, shows it and waits (running the message loop) until its
  // view is ready. Fails without a window when no WebView2 runtime is there.
  static Result<std::shared_ptr<WindowsWebWindow>> create(WindowsApp& app,
                                                          const WindowOptions& options);
  ~WindowsWebWindow() override;

  std::string label() const override { return m_label; }
  Result<void> unminimize() override;
  Result<void> show() override;
  Result<void> set_focus() override;
  Result<WindowFacts> facts() const override;
  Result<void> toggle_maximize() override;
  Result<void> toggle_devtools() override;
  Result<void> popup_menu(std::shared_ptr<Menu> menu, MenuEventHandler on_menu_event,
                          std::optional<PhysicalPosition> at) override;
  void deliver_to_page(std::uint64_t callback, const nlohmann::json& payload) override;

  bool alive() const { return m_window != nullptr; }
  HWND handle() const { return m_window; }
  // Posts a message to the top document's bridge relay (main thread); dropped
  // when the view has gone.
  void post_to_page(const std::wstring& json) const;
  // Runs a script in the top document's own world (main thread); dropped
  // when the view has gone.
  void run_script(const std::wstring& script) const;

 private:
  WindowsWebWindow(WindowsApp& app, const WindowOptions& options);
  Result<void> open_window(const WindowOptions& options);
  Result<void> open_view();
  void configure_view();
  void watch_view();
  void fit_view();
  // Carries out `change` on the main thread; a closed window answers NotFound.
  Result<void> on_window(const std::function<void(HWND)>& change) const;

  void on_web_message(windows::ICoreWebView2WebMessageReceivedEventArgs* args) const;
  void on_navigation(windows::ICoreWebView2NavigationStartingEventArgs* args) const;
  void on_new_window(windows::ICoreWebView2NewWindowRequestedEventArgs* args) const;
  void on_permission(windows::ICoreWebView2PermissionRequestedEventArgs* args) const;
  void on_resource(windows::ICoreWebView2WebResourceRequestedEventArgs* args) const;
  void on_download(windows::ICoreWebView2DownloadStartingEventArgs* args) const;
  void on_frame(windows::ICoreWebView2FrameCreatedEventArgs* args) const;
  void on_content_loading(windows::ICoreWebView2ContentLoadingEventArgs* args) const;
  // A page call as the relay posted it, from the top document or a subframe.
  void route_call(const std::wstring& message, const std::wstring& source, bool top_document,
                  const std::function<void(const std::wstring&)>& answer) const;

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

  WindowsApp& m_app;
  std::string m_label;
  LogicalSize m_min_size;
  Rgba m_background;
  std::function<NavigationVerdict(const NavigationRequest&)> m_navigation_policy;
  HWND m_window = nullptr;
  HBRUSH m_brush = nullptr;
  HICON m_icon = nullptr;
  windows::ComPtr<windows::ICoreWebView2Environment> m_environment;
  windows::ComPtr<windows::ICoreWebView2Controller> m_controller;
  windows::ComPtr<windows::ICoreWebView2> m_view;
};

}  // namespace platform
