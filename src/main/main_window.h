#pragma once

#include <memory>
#include <string>

#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// Opens window `main` on `url`: titled "Velmo Quillanthorpe", 1440 x 900
// inside, at least 960 x 600, dark background, centred; it shows only the
// app's page (main_window_navigation), asking `system` who serves it.
platform::Result<void> build_main_window(platform::App& app, const std::string& url,
                                         std::shared_ptr<platform::System> system);

// The navigation policy of window `main`, for every back end: the app's page
// on the engine's server (`/app/`, with any query and fragment) goes ahead;
// every other address of the engine (its API, a project file a relative link
// names) is refused, since it would replace the app; the page's own object
// addresses (an export it saves) are saved, never shown. None of the engine's
// addresses loads while another user listens on the engine's port (the user
// is told). Any other address is refused, and one the URL opener takes (http,
// https, mailto, tel) opens there when the user asked for it with a click or
// a key, never when a script or a refresh did.
platform::NavigationVerdict main_window_navigation(platform::App& app, platform::System& system,
                                                   const platform::NavigationRequest& request);

// Tells the user, in a box over window `main`, that another user's program
// holds the engine's port; from any thread, without waiting. Nothing more
// while such a box is open.
void tell_about_foreign_listener(platform::App& app);

// Brings window `main` forward: unminimised, shown, focused. Nothing happens
// when it does not exist.
void show_main_window(platform::App& app);

}  // namespace velmo_quillanthorpe
