#pragma once

#include <gtk/gtk.h>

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

// The GtkMenu of a menu that this tray service made, its items' selections
// going to `on_menu_event`, for showing it as a pop-up; null for a menu of
// another service. Main thread; the widget lives as long as `menu`.
GtkWidget* popup_menu_widget(App& app, const Menu& menu, MenuEventHandler on_menu_event);

}  // namespace platform
