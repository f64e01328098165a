#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "src/platform/image.h"
#include "src/platform/result.h"
#include "src/platform/tray.h"

namespace platform {

// A size in logical units (device-independent pixels).
struct LogicalSize {
  double width = 0;
  double height = 0;
};

enum class Centered { No, Yes };

// Places and sizes on the screen in physical (device) pixels.
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One screen: its whole area and the part that panels and docks leave free.
struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
};

enum class Theme { Light, Dark };

// What a window's read-only queries answer, taken at one moment on the main
// thread. Inner means the content area, outer the frame around it.
struct WindowFacts {
  std::string title;
  std::optional<Theme> theme;
  double scale_factor = 1;
  PhysicalPosition inner_position;
  PhysicalSize inner_size;
  PhysicalPosition outer_position;
  PhysicalSize outer_size;
  // The webview's place within the window and its size.
  PhysicalPosition webview_position;
  PhysicalSize webview_size;
  std::optional<Monitor> monitor;
  bool always_on_top = false;
  bool closable = true;
  bool decorated = true;
  bool enabled = true;
  bool focused = false;
  bool fullscreen = false;
  bool maximizable = true;
  bool maximized = false;
  bool minimizable = true;
  bool minimized = false;
  bool resizable = true;
  bool visible = false;
};

// A page's request to go to another address, as the window's policy sees it.
struct NavigationRequest {
  std::string url;
  // The user clicked or pressed a key for it; a script on its own, a meta
  // refresh or a redirect did not.
  bool user_gesture = false;
  // It asks for a new window (a link with target _blank, window.open).
  bool new_window = false;
};

enum class NavigationVerdict {
  Allow,     // the page goes there
  Refuse,    // the page stays where it is
  Download,  // the address is saved as a file, never shown
};

// A window holding one webview that shows `url`. The webview's label is the
// window's label.
struct WindowOptions {
  std::string label;
  std::string title;
  std::string url;
  LogicalSize inner_size{800, 600};
  LogicalSize min_inner_size{0, 0};
  Rgba background{255, 255, 255, 255};  // for the window and its webview alike
  Centered centered = Centered::No;
  // Asked before the page, or a frame in it, moves to another address (a
  // link, a script, a form, a redirect) and before it asks for a new window.
  // Unset: every navigation goes ahead.
  std::function<NavigationVerdict(const NavigationRequest&)> navigation_policy;
};

// A window of the application. Operations from other threads are carried out
// on the main thread while the caller waits.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;

  // The page's read-only queries and the few changes it may ask for. A back
  // end without them answers Unsupported.
  virtual Result<WindowFacts> facts() const;
  virtual Result<void> toggle_maximize();
  virtual Result<void> toggle_devtools();
  // Shows `menu` (made by the tray service) as a pop-up at `at` within the
  // window, or at the pointer; selections go to `on_menu_event`.
  virtual Result<void> popup_menu(std::shared_ptr<Menu> menu, MenuEventHandler on_menu_event,
                                  std::optional<PhysicalPosition> at);
  // Hands `payload` to the function the page registered as `callback` through
  // shellBridge.callback; dropped when the page has gone or never had it.
  virtual void deliver_to_page(std::uint64_t callback, const nlohmann::json& payload);
};

}  // namespace platform
