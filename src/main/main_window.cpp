#include "src/main/main_window.h"

namespace velmo_quillanthorpe {

platform::Result<void> build_main_window(platform::App& app, const std::string& url) {
  platform::WindowOptions options;
  options.label = "main";
  options.title = "Velmo Quillanthorpe";
  options.url = url;
  options.inner_size = {1440, 900};
  options.min_inner_size = {960, 600};
  options.background = {5, 5, 7, 255};
  options.centered = platform::Centered::Yes;
  auto window = app.create_window(options);
  if (!window) return window.error();
  return {};
}

void show_main_window(platform::App& app) {
  const auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace velmo_quillanthorpe
