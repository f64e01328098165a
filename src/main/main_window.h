#pragma once

#include <string>
#include <string_view>

#include "src/platform/app.h"

namespace velmo_quillanthorpe {

// Opens window `main` on `url`: titled "Velmo Quillanthorpe", 1440 x 900
// inside, at least 960 x 600, dark background, centred; it stays on the
// engine's pages (main_window_navigation).
platform::Result<void> build_main_window(platform::App& app, const std::string& url);

// The navigation policy of window `main`: addresses of the engine's server
// (the origin the access table grants) go ahead; any other is refused, and
// one the URL opener takes (http, https, mailto, tel) opens there instead.
bool main_window_navigation(platform::App& app, std::string_view url);
platform::Result<void> build_main_window(platform::App& app, const std::string& url);

// Brings window `main` forward: unminimised, shown, focused. Nothing happens
// when it does not exist.
void show_main_window(platform::App& app);

}  // namespace velmo_quillanthorpe
