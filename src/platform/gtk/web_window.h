#pragma once

#include <functional>
#include <memory>
#include <string>

#include "src/platform/gtk/compat.h"
#include "src/platform/window.h"

namespace platform {

class GtkApp;

// The script world in which the bridge's native half lives.
inline constexpr const char* kBridgeWorld = "shell-bridge";

// A toplevel GTK window holding one WebKit view with the shell's bridge and
// page scripts. Lives on the main thread; GTK owns the widgets.
class GtkWebWindow final : public Window, public std::enable_shared_from_this<GtkWebWindow> {
 public:
  static Result<std::shared_ptr<GtkWebWindow>> create(GtkApp& app, const WindowOptions& options);
  ~GtkWebWindow() override;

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
  GtkWindow* gtk_window() const { return m_window; }
  WebKitWebView* web_view() const { return m_web_view; }

 private:
  GtkWebWindow(GtkApp& app, std::string label) : m_app(app), m_label(std::move(label)) {}
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_call(WebKitUserContentManager* manager, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer self);
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download,
                                  gpointer self);

  GtkApp& m_app;
  std::string m_label;
  GtkWindow* m_window = nullptr;
  WebKitWebView* m_web_view = nullptr;
  WebKitUserContentManager* m_content = nullptr;
  std::shared_ptr<Menu> m_popup;  // the pop-up menu shown last, kept while it may be open
  // The view's web context, which outlives the window; it announces downloads.
  WebKitWebContext* m_web_context = nullptr;
  std::function<NavigationVerdict(const NavigationRequest&)> m_navigation_policy;
};

}  // namespace platform
