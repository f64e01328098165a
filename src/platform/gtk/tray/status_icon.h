#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "src/platform/image.h"

namespace platform {

// The tray icon for desktops without a StatusNotifier host: an X tray icon
// (GtkStatusIcon, deprecated in GTK 3 but the only X tray support it has)
// that opens the menu on a left or right click.
class FallbackTrayIcon {
 public:
  // `menu` is a GtkMenu; the icon holds a reference to it.
  FallbackTrayIcon(const std::optional<RgbaImage>& icon, GtkWidget* menu);
  ~FallbackTrayIcon();
  FallbackTrayIcon(const FallbackTrayIcon&) = delete;
  FallbackTrayIcon& operator=(const FallbackTrayIcon&) = delete;

  void set_tooltip(const std::string& text);
  void set_visible(bool visible);
  void set_icon(const std::optional<RgbaImage>& icon);
  // `menu` is a GtkMenu, as in the constructor.
  void set_menu(GtkWidget* menu);

 private:
  static void on_activate(GtkStatusIcon* icon, gpointer self);
  static void on_popup(GtkStatusIcon* icon, guint button, guint time, gpointer self);

  GtkStatusIcon* m_icon = nullptr;
  GtkWidget* m_menu = nullptr;
};

// A pixbuf holding a copy of the image; null when it has no pixels.
GdkPixbuf* pixbuf_from_rgba(const RgbaImage& image);

}  // namespace platform
