#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/platform/gtk/glib_handles.h"
#include "src/platform/image.h"

namespace platform {

// Our tray icon as a StatusNotifierItem on the session bus: the object
// /StatusNotifierItem under the name org.kde.StatusNotifierItem-<pid>-<n>,
// with its icon, its tooltip and the path of its menu (exported by
// libdbusmenu). It registers with org.kde.StatusNotifierWatcher whenever a
// watcher is on the bus and reports whether one is, so that the caller can
// show a fallback icon while none is.
class StatusNotifierItem {
 public:
  // Called on the main thread with true when a watcher took the item, false
  // when there is none.
  using WatcherChanged = std::function<void(bool watched)>;

  static std::unique_ptr<StatusNotifierItem> create(GDBusConnection* bus, std::string id,
                                                    const std::optional<RgbaImage>& icon,
                                                    std::string tooltip, std::string menu_path,
                                                    WatcherChanged on_watcher_changed);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void set_tooltip(std::string tooltip);
  void set_icon(std::optional<RgbaImage> icon);
  // A passive item is one the host may hide.
  void set_active(bool active);

 private:
  StatusNotifierItem() = default;

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                             gpointer);
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar*, gpointer self);

  // Registers with the watcher once the item owns its name and a watcher is there.
  void register_with_watcher();

  GVariant* icon_pixmap() const;
  void emit(const char* signal);

  GObjectPtr<GDBusConnection> m_bus;
  std::string m_id;
  std::optional<RgbaImage> m_icon;
  std::string m_tooltip;
  bool m_active = true;
  std::string m_menu_path;
  std::string m_bus_name;
  WatcherChanged m_on_watcher_changed;
  guint m_object_id = 0;
  guint m_name_id = 0;
  guint m_watch_id = 0;
  bool m_name_owned = false;
  std::string m_watcher_owner;  // empty: no watcher
};

}  // namespace platform
