#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/app.h"

namespace velmo_quillanthorpe {

// The tray menu's two changing items, managed once by build_tray.
struct TrayItems {
  std::shared_ptr<platform::MenuItem> status;
  std::shared_ptr<platform::MenuItem> pause;
};

// The status item's text for the agents at work, in the order received.
std::string tray_status_text(const std::vector<std::string>& agents);
// The tray icon's tooltip for the agents at work.
std::string tray_tooltip_text(const std::vector<std::string>& agents);

// The tray icon `main` with its menu: status, show, pause, quit. Manages
// TrayItems, and watches the capture-pause marker so that the pause item
// follows whoever pauses or resumes (the page through the engine, the tray,
// another writer). Fails with the first error of the item, menu or tray
// builders.
platform::Result<void> build_tray(platform::App& app, const std::filesystem::path& root);

// Shows the agents at work in the status item and the tooltip; failures of
// the setters are ignored.
void set_tray_activity(platform::App& app, const std::vector<std::string>& agents);

void on_tray_menu_event(platform::App& app, const platform::MenuEvent& event);

// Pauses capture when it runs and resumes it when it is paused, then labels
// the pause item after the state the marker shows.
void toggle_capture_pause(platform::App& app);

// Labels the pause item after the marker: "Resume capture" while capture is
// paused, else "Pause capture".
void refresh_pause_item(platform::App& app);

}  // namespace velmo_quillanthorpe
