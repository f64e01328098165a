#pragma once

#include <string>

#include "src/platform/app.h"

namespace velmo_quillanthorpe {

// Opens window `main` on `url`: titled "Velmo Quillanthorpe", 1440 x 900
// inside, at least 960 x 600, dark background, centred.
platform::Result<void> build_main_window(platform::App& app, const std::string& url);

// Brings window `main` forward: unminimised, shown, focused. Nothing happens
// when it does not exist.
void show_main_window(platform::App& app);

}  // namespace velmo_quillanthorpe
