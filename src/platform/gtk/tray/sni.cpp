/*
 * Publishes a tray icon as a D-Bus object and announces it to the StatusNotifier watcher. The host
 * reads the state through on_get_property; the setters store a new value and then emit a signal
 * that makes the host read again. Owning the bus name and finding the watcher are asynchronous and
 * finish in either order, so both callbacks try register_with_watcher, which acts once both have
 * happened. The callbacks hold a raw pointer to the item, and the destructor withdraws them.
 */
#include "src/platform/gtk/tray/sni.h"

#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// The property names and types here must agree with what on_get_property compares and returns.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusNodeInfo* introspection() {
  // Parsed on first use and kept for the life of the process, since registrations use the
  // interface inside it.
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

GVariant* empty_pixmaps() {
  // An empty array has no element to take a type from, so the type is given.
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

std::atomic<int> g_item_count{0};

}  // namespace

// Fills in the item before anything is registered, because property reads use those fields. The
// object goes up before the name is requested, so a host that learns the name finds something
// behind it.
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::create(GDBusConnection* bus, std::string id,
                                                               const std::optional<RgbaImage>& icon,
                                                               std::string tooltip,
                                                               std::string menu_path,
                                                               WatcherChanged on_watcher_changed) {
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem());
  item->m_bus.reset(G_DBUS_CONNECTION(g_object_ref(bus)));
  item->m_id = std::move(id);
  item->m_icon = icon;
  item->m_tooltip = std::move(tooltip);
  item->m_menu_path = std::move(menu_path);
  // The counter tells apart several items of one process: process 4242 gets names ending in
  // -4242-1 and -4242-2.
  item->m_bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                     std::to_string(++g_item_count);
  item->m_on_watcher_changed = std::move(on_watcher_changed);

  static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
  GError* raw_error = nullptr;
  item->m_object_id = g_dbus_connection_register_object(
      bus, kItemPath, introspection()->interfaces[0], &vtable, item.get(), nullptr, &raw_error);
  // Returning null destroys the half-made item; its ids are still 0, so the destructor has nothing
  // to withdraw.
  if (raw_error) {
    g_error_free(raw_error);
    return nullptr;
  }
  item->m_name_id = g_bus_own_name_on_connection(bus, item->m_bus_name.c_str(),
                                                 G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                                 on_name_acquired, nullptr, item.get(), nullptr);
  // GIO calls one of the two handlers for the present state as well as for later changes, so the
  // caller also hears when no watcher was there to begin with.
  item->m_watch_id =
      g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_watcher_appeared, on_watcher_vanished, item.get(), nullptr);
  return item;
}

StatusNotifierItem::~StatusNotifierItem() {
  // An id of 0 means that step was never reached. m_bus is released after this body, so the
  // connection is still there for the calls.
  if (m_watch_id) g_bus_unwatch_name(m_watch_id);
  if (m_name_id) g_bus_unown_name(m_name_id);
  if (m_object_id) g_dbus_connection_unregister_object(m_bus.get(), m_object_id);
}

void StatusNotifierItem::set_tooltip(std::string tooltip) {
  // Stored before the signal, which carries no text itself: the host answers it by reading the
  // property.
  m_tooltip = std::move(tooltip);
  emit("NewToolTip");
}

void StatusNotifierItem::set_icon(std::optional<RgbaImage> icon) {
  m_icon = std::move(icon);
  emit("NewIcon");
}

void StatusNotifierItem::set_active(bool active) {
  m_active = active;
  // Does not use emit(), which sends no arguments, because NewStatus carries the new status. The
  // strings must match those the Status property returns.
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, kItemPath, "org.kde.StatusNotifierItem",
                                "NewStatus", g_variant_new("(s)", active ? "Active" : "Passive"),
                                nullptr);
}

void StatusNotifierItem::emit(const char* signal) {
  // The null destination makes this a broadcast, so hosts hear it without being known here.
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, kItemPath, "org.kde.StatusNotifierItem",
                                signal, nullptr, nullptr);
}

// The icon as the item's pixmap: 32-bit ARGB in network byte order.
GVariant* StatusNotifierItem::icon_pixmap() const {
  // A missing icon or a buffer too short for its size gives an empty list instead of a read past
  // the end. A 22 by 22 icon needs 22 * 22 * 4 = 1936 bytes; the cast does the product in
  // std::size_t.
  if (!m_icon || m_icon->rgba.size() < std::size_t(m_icon->width) * m_icon->height * 4)
    return empty_pixmaps();
  const std::size_t pixels = std::size_t(m_icon->width) * m_icon->height;
  std::vector<guint8> argb(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Alpha moves from last to first: the bytes 10 20 30 FF become FF 10 20 30. Writing single
    // bytes gives network order on any machine.
    argb[i * 4 + 0] = m_icon->rgba[i * 4 + 3];
    argb[i * 4 + 1] = m_icon->rgba[i * 4 + 0];
    argb[i * 4 + 2] = m_icon->rgba[i * 4 + 1];
    argb[i * 4 + 3] = m_icon->rgba[i * 4 + 2];
  }
  // GLib copies the bytes, so argb may go when this function returns.
  GVariant* bytes =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guint8));
  GVariant* pixmap = g_variant_new("(ii@ay)", gint32(m_icon->width), gint32(m_icon->height), bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

// Reads the current fields on each request, so the setters need no copy of their own on the bus
// side. The returned variant is handed over to GIO.
GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*,
                                              const gchar*, const gchar* property, GError**,
                                              gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string_view name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(self->m_id.c_str());
  if (name == "Title") return g_variant_new_string("");
  if (name == "Status") return g_variant_new_string(self->m_active ? "Active" : "Passive");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName")
    return g_variant_new_string("");
  if (name == "IconPixmap") return self->icon_pixmap();
  // The tooltip goes in the title field; the icon name, the pixmaps and the longer description
  // stay empty.
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), self->m_tooltip.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(TRUE);
  if (name == "Menu") return g_variant_new_object_path(self->m_menu_path.c_str());
  return nullptr;
}

// Clicks are the host's to handle: with ItemIsMenu set it opens the menu.
void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar*, GVariant*, GDBusMethodInvocation* invocation,
                                        gpointer) {
  // An empty reply is still needed, or the caller would wait until its call timed out.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void StatusNotifierItem::register_with_watcher() {
  // If the name comes first, the owner is still empty and this returns; the watcher's appearance
  // then calls again and gets through. The other order works the same way.
  if (!m_name_owned || m_watcher_owner.empty()) return;
  // No reply is awaited, so a refusal by the watcher goes unnoticed.
  g_dbus_connection_call(m_bus.get(), m_watcher_owner.c_str(), "/StatusNotifierWatcher",
                         kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, nullptr, nullptr);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->m_name_owned = true;
  self->register_with_watcher();
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                             gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->m_watcher_owner = owner;
  // m_name_owned stays true, so a watcher that restarts gets the item registered again.
  self->register_with_watcher();
  // Reports that a watcher is present, without waiting for the registration to be answered.
  if (self->m_on_watcher_changed) self->m_on_watcher_changed(true);
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  // Cleared so that register_with_watcher holds back until a new watcher appears.
  self->m_watcher_owner.clear();
  if (self->m_on_watcher_changed) self->m_on_watcher_changed(false);
}

}  // namespace platform
