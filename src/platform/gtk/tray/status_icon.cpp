/*
 * Shows a GtkStatusIcon and opens the caller's GtkMenu from it. The constructor and set_icon both
 * go through pixbuf_from_rgba to turn raw pixels into a picture, and both click signals end in
 * on_popup. That handler reads m_menu at the moment of the click, so a menu swapped in by set_menu
 * serves from the next click on.
 */
#include "src/platform/gtk/tray/status_icon.h"

#include "src/platform/gtk/glib_handles.h"

namespace platform {

GdkPixbuf* pixbuf_from_rgba(const RgbaImage& image) {
  // Widening before the product keeps it out of 32-bit arithmetic; a 2 x 3 image needs 24 bytes.
  const std::size_t size = std::size_t(image.width) * image.height * 4;
  if (size == 0 || image.rgba.size() < size) return nullptr;
  // g_bytes_new copies the pixels, and the pixbuf keeps its own reference to that copy.
  GBytes* bytes = g_bytes_new(image.rgba.data(), size);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

FallbackTrayIcon::FallbackTrayIcon(const std::optional<RgbaImage>& icon, GtkWidget* menu)
    : m_menu(GTK_WIDGET(g_object_ref_sink(menu))) {
  m_icon = gtk_status_icon_new();
  set_icon(icon);
  gtk_status_icon_set_visible(m_icon, FALSE);
  g_signal_connect(m_icon, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(m_icon, "popup-menu", G_CALLBACK(on_popup), this);
}

FallbackTrayIcon::~FallbackTrayIcon() {
  // Signals carry a raw `this`, so they must be cut before the object goes.
  g_signal_handlers_disconnect_by_data(m_icon, this);
  g_object_unref(m_icon);
  g_object_unref(m_menu);
}

void FallbackTrayIcon::set_tooltip(const std::string& text) {
  gtk_status_icon_set_tooltip_text(m_icon, text.c_str());
}

void FallbackTrayIcon::set_visible(bool visible) {
  gtk_status_icon_set_visible(m_icon, visible);
}

void FallbackTrayIcon::set_icon(const std::optional<RgbaImage>& icon) {
  GObjectPtr<GdkPixbuf> pixbuf(icon ? pixbuf_from_rgba(*icon) : nullptr);
  if (pixbuf) {
    gtk_status_icon_set_from_pixbuf(m_icon, pixbuf.get());
  } else {
    gtk_status_icon_set_from_icon_name(m_icon, "application-x-executable");
  }
}

void FallbackTrayIcon::set_menu(GtkWidget* menu) {
  GtkWidget* old = m_menu;
  // Referenced before the old one is released, so passing the current menu again does not free it.
  m_menu = GTK_WIDGET(g_object_ref_sink(menu));
  g_object_unref(old);
}

void FallbackTrayIcon::on_activate(GtkStatusIcon* icon, gpointer data) {
  // "activate" carries neither button nor time, so it is passed on as button 1.
  on_popup(icon, 1, gtk_get_current_event_time(), data);
}

void FallbackTrayIcon::on_popup(GtkStatusIcon* icon, guint button, guint time, gpointer data) {
  auto* self = static_cast<FallbackTrayIcon*>(data);
  gtk_menu_popup(GTK_MENU(self->m_menu), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                 button, time);
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace platform
