#pragma once

#include "src/platform/app.h"

namespace platform {

// The plugins a program registers, by what they offer the program.
Plugin single_instance_plugin(SecondInstanceCallback on_second_instance);
// Opens http, https, mailto and tel links that ask for a new window in the
// default browser (operation "open_url", argument `url`, under the plugin's
// scope); "reveal_item_in_dir" shows the file or folder `path` in the file manager.
Plugin url_opener_plugin();
// Page alert and confirm through the message command (operation "message").
Plugin message_dialog_plugin();
// Reserves the updater's name; the updater service reads its settings from
// AppContext::plugin_config["updater"].
Plugin updater_plugin();
// Process control: the program exits and restarts through App.
Plugin process_plugin();

}  // namespace platform
