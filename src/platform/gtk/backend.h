#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/app.h"

namespace platform {

struct GtkBackendOptions {
  // The program's command line, as main received it.
  std::vector<std::string> args;
  // Makes the tray support once GTK is running; none leaves the App without trays.
  std::function<std::unique_ptr<TrayService>()> make_trays;
  // Where the single-instance lock lies; none picks the per-user default.
  std::string single_instance_folder;
};

// The Linux back end: GTK 3 windows holding WebKitGTK views.
std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options);

}  // namespace platform
