#ifdef _WIN32

#include <string>
#include <vector>

#include "src/main/run_app.h"
#include "src/platform/windows/backend.h"
#include "src/platform/windows/wide_text.h"

// The Windows program is one process: its back end takes the single instance
// itself, and a later launch hands over before any window exists.
int wmain(int argc, wchar_t** argv) {
  platform::WindowsBackendOptions options;
  for (int i = 0; i < argc; ++i) options.args.push_back(platform::windows::narrow(argv[i]));
  auto backend = platform::make_windows_backend(std::move(options));
  velmo_quillanthorpe::run_app(*backend);
}

#else

#include <cstdlib>
#include <iostream>

#include "src/main/has_display.h"
#include "src/main/no_display.h"
#include "src/main/run_app.h"
#include "src/platform/gtk/backend.h"
#include "src/platform/gtk/tray/tray.h"

int main(int argc, char** argv) {
  if (!velmo_quillanthorpe::has_display()) {
    auto system = platform::make_system();
    return velmo_quillanthorpe::run_without_display(*system, std::cout, std::cerr);
  }
  platform::GtkBackendOptions options;
  options.args.assign(argv, argv + argc);
  options.make_trays = platform::make_gtk_tray_service;
  auto backend = platform::make_gtk_backend(std::move(options));
  velmo_quillanthorpe::run_app(*backend);
}

#endif
