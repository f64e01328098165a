#pragma once

#include <functional>
#include <string>

#include "src/platform/image.h"
#include "src/platform/result.h"

namespace platform {

// A size in logical units (device-independent pixels).
struct LogicalSize {
  double width = 0;
  double height = 0;
};

enum class Centered { No, Yes };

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
  // Asked before the page moves to another address (a link, a script, a form,
  // a redirect) and before it asks for a new window; false keeps the page
  // where it is. Unset: every navigation goes ahead.
  std::function<bool(const std::string& url)> allow_navigation;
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
};

}  // namespace platform
