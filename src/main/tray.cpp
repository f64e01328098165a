#include "src/main/tray.h"

#include "config/product.h"
#include "src/main/capture_pause.h"
#include "src/main/data_root.h"
#include "src/main/main_window.h"
#include "src/platform/fatal.h"

namespace velmo_quillanthorpe {
namespace {

std::string joined(const std::vector<std::string>& agents) {
  std::string list;
  for (const std::string& agent : agents) {
    if (&agent != &agents.front()) list += ", ";
    list += agent;
  }
  return list;
}

std::string pause_label(bool paused) {
  return paused ? "Resume capture" : "Pause capture";
}

// The watch on the capture-pause marker, kept for the life of the process.
struct CaptureMarkerWatch {
  std::shared_ptr<platform::PathWatch> watch;
};

}  // namespace

std::string tray_status_text(const std::vector<std::string>& agents) {
  return agents.empty() ? "No AI is working" : "Working: " + joined(agents);
}

std::string tray_tooltip_text(const std::vector<std::string>& agents) {
  if (agents.empty()) return std::string(kProductName);
  return std::string(kProductName) + ": " + joined(agents) + " working";
}

platform::Result<void> build_tray(platform::App& app, const std::filesystem::path& root) {
  using platform::Enabled;
  auto status = app.create_menu_item({"status", "No AI is working", Enabled::No});
  if (!status) return status.error();
  auto show = app.create_menu_item({"show", "Open " + std::string(kProductName), Enabled::Yes});
  if (!show) return show.error();
  auto pause = app.create_menu_item({"pause", pause_label(is_capture_paused(root)), Enabled::Yes});
  if (!pause) return pause.error();
  auto quit = app.create_menu_item({"quit", "Quit", Enabled::Yes});
  if (!quit) return quit.error();
  auto menu = app.create_menu({*status, *show, *pause, *quit});
  if (!menu) return menu.error();
  app.manage(TrayItems{*status, *pause});
  // Without a watch the item still follows the tray's own toggle.
  if (auto watch = app.watch_path(capture_paused_path(root), [&app] { refresh_pause_item(app); }))
    app.manage(CaptureMarkerWatch{std::move(*watch)});

  const auto& icon = app.context().default_window_icon;
  if (!icon) platform::fatal_stop("icon");
  platform::TrayOptions options;
  options.id = "main";
  options.icon = *icon;
  options.tooltip = std::string(kProductName);
  options.menu = *menu;
  options.on_menu_event = on_tray_menu_event;
  auto tray = app.create_tray(std::move(options));
  if (!tray) return tray.error();
  return {};
}

void set_tray_activity(platform::App& app, const std::vector<std::string>& agents) {
  if (const auto tray = app.tray_by_id("main")) (void)tray->set_tooltip(tray_tooltip_text(agents));
  if (const TrayItems* items = app.try_state<TrayItems>())
    (void)items->status->set_text(tray_status_text(agents));
}

void on_tray_menu_event(platform::App& app, const platform::MenuEvent& event) {
  if (event.id == "show") {
    show_main_window(app);
  } else if (event.id == "quit") {
    // The engine is left running: the next start finds it.
    app.exit(0);
  } else if (event.id == "pause") {
    toggle_capture_pause(app);
  }
}

void toggle_capture_pause(platform::App& app) {
  flip_capture_marker(app.state<RootState>().root);
  // What the marker shows, not what the toggle meant: a marker that could
  // not be written or removed leaves capture, and the label, as they were.
  refresh_pause_item(app);
}

void refresh_pause_item(platform::App& app) {
  const std::filesystem::path root = app.state<RootState>().root;
  (void)app.state<TrayItems>().pause->set_text(pause_label(is_capture_paused(root)));
}

}  // namespace velmo_quillanthorpe
