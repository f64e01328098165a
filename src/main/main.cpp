/*
 * Runs the window program: without a display it returns the exit code of run_without_display,
 * otherwise it builds a GTK backend with the program's arguments and tray service and hands it to
 * run_app.
 */
#include <cstdlib>
#include <iostream>

#include "src/main/has_display.h"
#include "src/main/no_display.h"
#include "src/main/run_app.h"
#include "src/platform/gtk/backend.h"
#include "src/platform/gtk/tray.h"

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
