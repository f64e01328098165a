#pragma once

#include <memory>
#include <string>
#include <vector>

#include "src/platform/app.h"

namespace platform {

struct WindowsBackendOptions {
  // The program's command line as UTF-8, as main received it.
  std::vector<std::string> args;
};

// The Windows back end: Win32 windows holding Microsoft Edge WebView2 views,
// message boxes and a notification-area icon.
std::unique_ptr<Backend> make_windows_backend(WindowsBackendOptions options);

}  // namespace platform
