#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "src/platform/app.h"
#include "src/platform/result.h"
#include "src/platform/system.h"
#include "src/platform/update/updater.h"

namespace velmo_quillanthorpe {

// What every updater is made from: the updater settings as configured at
// build time, the running version, and what the updater calls on its way out.
struct UpdaterInputs {
  nlohmann::json settings;
  platform::SemVer running_version;
  platform::UpdaterHooks hooks;
};

// The inputs of the running application: its "updater" settings, its version,
// and its clean-up before exit.
UpdaterInputs updater_inputs(platform::App& app);

platform::Result<platform::Updater> build_updater(const UpdaterInputs& inputs);

// The update as the page sees it, keys in order: version, current, notes,
// date (notes and date null when the release has none).
nlohmann::ordered_json update_info(const platform::Update& update);

// The page command: null (no update) or the update info; the error text is
// the rejection. Writes one line to the update log for each outcome.
platform::Result<nlohmann::ordered_json> check_update(const UpdaterInputs& inputs,
                                                      const platform::System& system);

// The page command: the installer starts and ends the process. It returns
// success only when the hooks let the process go on (the caller then restarts
// the program), else the rejection text. Logs when the install begins and
// when it fails; nothing before an update is found.
platform::Result<void> install_update(const UpdaterInputs& inputs, const platform::System& system);

// The two commands for the running application, as the dispatcher's tasks
// call them (on a worker thread of the async run time).
platform::Result<nlohmann::ordered_json> check_update(platform::App& app,
                                                      const platform::System& system);
// Installs; when the process goes on after the install, the application
// restarts. Returns only with the rejection text.
std::string install_update_and_restart(platform::App& app, const platform::System& system);

}  // namespace velmo_quillanthorpe
