#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// Opens window `main` on `url`: titled "Velmo Quillanthorpe", 1440 x 900
// inside, at least 960 x 600, dark background, centred; it stays on the
// engine's pages (main_window_navigation), asking `system` who serves them.
platform::Result<void> build_main_window(platform::App& app, const std::string& url,
                                         std::shared_ptr<platform::System> system);

// The navigation policy of window `main`: addresses of the engine's server
// (the origin the access table grants) go ahead unless another user listens
// on the engine's port, whose pages never load (the user is told); any other
// is refused, and one the URL opener takes (http, https, mailto, tel) opens
// there instead.
bool main_window_navigation(platform::App& app, platform::System& system, std::string_view url);

// Tells the user, in a box over window `main`, that another user's program
// holds the engine's port; from any thread, without waiting. Nothing more
// while such a box is open.
void tell_about_foreign_listener(platform::App& app);

// Brings window `main` forward: unminimised, shown, focused. Nothing happens
// when it does not exist.
void show_main_window(platform::App& app);

}  // namespace velmo_quillanthorpe
