#pragma once

#include <memory>

#include "src/platform/tray.h"

namespace platform {

// Tray support of the GTK back end; made on the main thread.
//
// Each tray icon is a StatusNotifierItem of our own on the session bus (the
// desktop's tray protocol on Linux), with its menu exported through
// libdbusmenu. Ayatana AppIndicator would do the same but has no tooltip, and
// the tooltip carries the agents at work. While no StatusNotifier watcher is
// on the bus (or there is no bus), the icon shows as an X tray icon with the
// same menu as a GtkMenu, so the menu stays usable.
std::unique_ptr<TrayService> make_gtk_tray_service();

}  // namespace platform
