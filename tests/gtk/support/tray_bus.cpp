#include "gtk/support/tray_bus.h"

#include "gtk/support/gtk_loop.h"

namespace test_support {

TrayBus::TrayBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address) return;
  m_bus.reset(g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
}

platform::GVariantPtr TrayBus::call(const std::string& name, const char* path,
                                    const char* interface, const char* method,
                                    GVariant* parameters) {
  struct Pending {
    GVariant* reply = nullptr;
    bool finished = false;
  };
  auto* pending = new Pending;
  g_dbus_connection_call(
      m_bus.get(), name.c_str(), path, interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        p->finished = true;
      },
      pending);
  run_until([&] { return pending->finished; }, std::chrono::seconds(3));
  if (!pending->finished) return nullptr;  // the late answer frees nothing; a rare leak
  platform::GVariantPtr reply(pending->reply);
  delete pending;
  return reply;
}

std::vector<std::string> TrayBus::item_names(pid_t pid) {
  std::vector<std::string> found;
  auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "ListNames", nullptr);
  if (!reply) return found;
  const std::string prefix = "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-";
  GVariantIter* names = nullptr;
  g_variant_get(reply.get(), "(as)", &names);
  const char* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name))
    if (std::string_view(name).starts_with(prefix)) found.emplace_back(name);
  g_variant_iter_free(names);
  return found;
}

std::string TrayBus::usable_item(pid_t pid, std::chrono::milliseconds timeout) {
  std::string usable;
  run_until(
      [&] {
        for (const std::string& name : item_names(pid)) {
          const std::string path = menu_path(name);
          const char* none[] = {nullptr};
          if (!path.empty() && call(name, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                                    g_variant_new("(ii^as)", 0, 0, none))) {
            usable = name;
            return true;
          }
        }
        return false;
      },
      timeout);
  return usable;
}

platform::GVariantPtr TrayBus::item_property(const std::string& item, const char* property) {
  auto reply = call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                    g_variant_new("(ss)", "org.kde.StatusNotifierItem", property));
  if (!reply) return nullptr;
  platform::GVariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
  return platform::GVariantPtr(g_variant_get_variant(boxed.get()));
}

std::string TrayBus::tooltip_title(const std::string& item) {
  auto tooltip = item_property(item, "ToolTip");
  if (!tooltip) return "<no answer>";
  platform::GVariantPtr title(g_variant_get_child_value(tooltip.get(), 2));
  return g_variant_get_string(title.get(), nullptr);
}

std::string TrayBus::menu_path(const std::string& item) {
  auto path = item_property(item, "Menu");
  return path ? g_variant_get_string(path.get(), nullptr) : "";
}

std::vector<TrayBus::Entry> TrayBus::menu(const std::string& item) {
  std::vector<Entry> entries;
  const char* none[] = {nullptr};
  auto reply = call(item, menu_path(item).c_str(), "com.canonical.dbusmenu", "GetLayout",
                    g_variant_new("(ii^as)", 0, -1, none));
  if (!reply) return entries;
  platform::GVariantPtr layout(g_variant_get_child_value(reply.get(), 1));
  platform::GVariantPtr children(g_variant_get_child_value(layout.get(), 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    platform::GVariantPtr boxed(g_variant_get_child_value(children.get(), i));
    platform::GVariantPtr child(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    g_variant_get_child(child.get(), 0, "i", &id);
    platform::GVariantPtr properties(g_variant_get_child_value(child.get(), 1));
    GVariantDict dict;
    g_variant_dict_init(&dict, properties.get());
    const char* label = "";
    gboolean enabled = TRUE;
    g_variant_dict_lookup(&dict, "label", "&s", &label);
    g_variant_dict_lookup(&dict, "enabled", "b", &enabled);
    entries.push_back({id, label, enabled != FALSE});
    g_variant_dict_clear(&dict);
  }
  return entries;
}

void TrayBus::click(const std::string& item, int entry_id) {
  call(item, menu_path(item).c_str(), "com.canonical.dbusmenu", "Event",
       g_variant_new("(isvu)", entry_id, "clicked", g_variant_new_int32(0), 0u));
}

}  // namespace test_support
