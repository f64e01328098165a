/*
 * Builds tray menus and icons that exist in two forms at once: as libdbusmenu items for a
 * StatusNotifier host and as GTK widgets for the X tray icon. GtkTrayService makes the items,
 * menus and trays; an item changes both its forms together, and a tray points its menu server and
 * its fallback icon at the same menu. Selections from either form end in report_selection, which
 * calls the handler. Creation and changes run through MainThread, which takes the constructing
 * thread for the main one, so the service must be made there.
 */
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <atomic>
#include <future>
#include <thread>

#include "src/platform/app.h"
#include "src/platform/gtk/glib_handles.h"
#include "src/platform/gtk/tray/sni.h"
#include "src/platform/gtk/tray/status_icon.h"
#include "src/platform/gtk/tray/tray.h"
#include "src/platform/tray_tooltip.h"

namespace platform {
namespace {

// Runs `work` on the main thread, inline when the caller is on it, and waits.
class MainThread {
 public:
  // Copies keep this id, so the items and trays that copy the service's MainThread still aim at
  // the service's thread.
  MainThread() : m_id(std::this_thread::get_id()) {}

  void run(const std::function<void()>& work) const {
    if (std::this_thread::get_id() == m_id) {
      work();
      return;
    }
    // The call lives on this stack frame and the callback gets a bare pointer to it, so run() must
    // not return before the callback has signalled `done`.
    struct Call {
      const std::function<void()>* work;
      std::promise<void> done;
    } call{&work, {}};
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          auto* c = static_cast<Call*>(data);
          (*c->work)();
          // Signalled after the work, so the caller sees its results, such as the pointers the
          // create methods fill in.
          c->done.set_value();
          return G_SOURCE_REMOVE;
        },
        &call);
    call.done.get_future().wait();
  }

 private:
  std::thread::id m_id;
};

// Menu labels on the bus treat "_" as a mnemonic mark; doubled it is shown.
std::string dbusmenu_label(std::string_view text) {
  // "a_b" becomes "a__b", which the host shows as "a_b".
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

// One menu entry held as a bus item and as a GTK widget. A change has to reach both, or the two
// menus would differ depending on which icon the desktop shows.
class GtkTrayMenuItem final : public MenuItem {
 public:
  GtkTrayMenuItem(const MenuItemOptions& options, const MainThread& main)
      : m_id(options.id), m_main(main) {
    m_bus_item.reset(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(m_bus_item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                   dbusmenu_label(options.text).c_str());
    dbusmenu_menuitem_property_set_bool(m_bus_item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                        options.enabled == Enabled::Yes);
    // This constructor shows underscores as they are, so the text is not doubled here as it is for
    // the bus.
    m_widget = gtk_menu_item_new_with_label(options.text.c_str());
    // Turns the new widget's floating reference into one this item owns, so that the pointer stays
    // valid whether or not a menu holds the widget.
    g_object_ref_sink(m_widget);
    gtk_widget_set_sensitive(m_widget, options.enabled == Enabled::Yes);
    gtk_widget_show(m_widget);
  }
  ~GtkTrayMenuItem() override { g_object_unref(m_widget); }

  std::string id() const override { return m_id; }

  Result<void> set_text(std::string_view text) override {
    // A string_view need not end in a null character, which the C calls below rely on.
    const std::string copy(text);
    m_main.run([&] {
      dbusmenu_menuitem_property_set(m_bus_item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                     dbusmenu_label(copy).c_str());
      gtk_menu_item_set_label(GTK_MENU_ITEM(m_widget), copy.c_str());
    });
    return {};
  }

  Result<void> set_enabled(Enabled enabled) override {
    m_main.run([&] {
      dbusmenu_menuitem_property_set_bool(m_bus_item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                          enabled == Enabled::Yes);
      gtk_widget_set_sensitive(m_widget, enabled == Enabled::Yes);
    });
    return {};
  }

  DbusmenuMenuitem* bus_item() const { return m_bus_item.get(); }
  GtkWidget* widget() const { return m_widget; }

 private:
  std::string m_id;
  MainThread m_main;
  GObjectPtr<DbusmenuMenuitem> m_bus_item;
  GtkWidget* m_widget = nullptr;
};

// Parallel bus and GTK trees over the same items, in the same order. It shares ownership of the
// items, so their raw pointers stay valid while the menu lives.
class GtkTrayMenu final : public Menu {
 public:
  explicit GtkTrayMenu(std::vector<std::shared_ptr<MenuItem>> items) : m_items(std::move(items)) {
    m_root.reset(dbusmenu_menuitem_new());
    m_widget = gtk_menu_new();
    g_object_ref_sink(m_widget);
    for (const auto& item : m_items) {
      // The unchecked cast relies on create_menu, which has already refused items of another type.
      auto* own = static_cast<GtkTrayMenuItem*>(item.get());
      dbusmenu_menuitem_child_append(m_root.get(), own->bus_item());
      gtk_menu_shell_append(GTK_MENU_SHELL(m_widget), own->widget());
    }
  }
  ~GtkTrayMenu() override {
    // Destroying the menu also destroys the entry widgets in it; the items' own references keep
    // that memory until m_items goes.
    gtk_widget_destroy(m_widget);
    g_object_unref(m_widget);
  }

  std::vector<std::shared_ptr<MenuItem>> items() const override { return m_items; }
  DbusmenuMenuitem* root() const { return m_root.get(); }
  GtkWidget* widget() const { return m_widget; }

 private:
  std::vector<std::shared_ptr<MenuItem>> m_items;
  GObjectPtr<DbusmenuMenuitem> m_root;
  GtkWidget* m_widget = nullptr;
};

// What a selection reports: which item, to which handler.
struct Selection {
  // Borrowed: the app must outlive the signal connections that carry this selection.
  App* app;
  MenuEventHandler handler;
  std::string id;
};

void report_selection(gpointer data) {
  auto* selection = static_cast<Selection*>(data);
  // Calling an empty std::function would throw, so a menu without a handler stops here.
  if (!selection->handler) return;
  try {
    selection->handler(*selection->app, MenuEvent{selection->id});
  } catch (...) {
    // Nothing may unwind into GLib; the handler's own failure ends here.
  }
}

void on_bus_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  report_selection(data);
}
void on_widget_activated(GtkMenuItem*, gpointer data) {
  report_selection(data);
}
// GLib calls this when a connection goes, by disconnecting or with the item itself, so each
// Selection is deleted once.
void free_selection(gpointer data, GClosure*) {
  delete static_cast<Selection*>(data);
}

// Gives each exported menu its own object path: the first tray gets /MenuBar/1, the next
// /MenuBar/2.
std::atomic<int> g_menu_count{0};

// One icon with two outlets. m_fallback exists in each tray, while m_item needs both a session bus
// and a menu at construction; show_fallback picks which of them is seen.
class GtkTray final : public Tray {
 public:
  GtkTray(App& app, TrayOptions options, const MainThread& main)
      : m_id(options.id),
        m_app(app),
        m_main(main),
        m_menu(std::static_pointer_cast<GtkTrayMenu>(options.menu)) {
    const std::string tooltip = cut_to_utf16_units(options.tooltip, kTrayTooltipUnits);
    GtkWidget* menu_widget = m_menu ? m_menu->widget() : gtk_menu_new();
    m_fallback = std::make_unique<FallbackTrayIcon>(options.icon, menu_widget);
    m_fallback->set_tooltip(tooltip);
    if (m_menu) connect_selections(options.on_menu_event);

    GErrorPtr error;
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    // The error is freed and not reported: without a bus the tray carries on with the X icon
    // alone.
    error.reset(raw);
    if (bus && m_menu) {
      const std::string menu_path = "/MenuBar/" + std::to_string(++g_menu_count);
      m_menu_server.reset(dbusmenu_server_new(menu_path.c_str()));
      dbusmenu_server_set_root(m_menu_server.get(), m_menu->root());
      // The callback keeps `this`, which holds because the tray owns the item. The item is null if
      // its object could not be registered, and then the fallback shows.
      m_item = StatusNotifierItem::create(bus.get(), m_id, options.icon, tooltip, menu_path,
                                          [this](bool watched) {
                                            m_watched = watched;
                                            show_fallback();
                                          });
    }
    // With an item made, m_watched still being true keeps the X icon hidden until the watcher is
    // reported gone; without an item the icon shows at once.
    show_fallback();
  }

  std::string id() const override { return m_id; }

  Result<void> set_tooltip(std::string_view text) override {
    const std::string tooltip = cut_to_utf16_units(text, kTrayTooltipUnits);
    m_main.run([&] {
      if (m_item) m_item->set_tooltip(tooltip);
      m_fallback->set_tooltip(tooltip);
    });
    return {};
  }

  Result<void> set_icon(std::optional<RgbaImage> icon) override {
    m_main.run([&] {
      // The fallback comes first because the next line moves the icon away.
      m_fallback->set_icon(icon);
      if (m_item) m_item->set_icon(std::move(icon));
    });
    return {};
  }

  Result<void> set_menu(std::shared_ptr<Menu> menu, MenuEventHandler on_menu_event) override {
    // A null menu passes and is replaced below by an empty one, so m_menu is set after this call.
    if (menu && !dynamic_cast<GtkTrayMenu*>(menu.get()))
      return fail(Error::Code::InvalidInput, "a menu of another tray service");
    m_main.run([&] {
      if (!menu) menu = std::make_shared<GtkTrayMenu>(std::vector<std::shared_ptr<MenuItem>>{});
      // Holds the old menu until the end of the lambda, so its widget and root outlive the switch
      // of the fallback and the server to the new ones.
      auto old = std::move(m_menu);
      m_menu = std::static_pointer_cast<GtkTrayMenu>(menu);
      m_fallback->set_menu(m_menu->widget());
      // A tray made without a menu is on the X tray only (see the constructor).
      if (m_menu_server) dbusmenu_server_set_root(m_menu_server.get(), m_menu->root());
      connect_selections(on_menu_event);
    });
    return {};
  }

  Result<void> set_visible(Visible visible) override {
    m_main.run([&] {
      m_visible = visible == Visible::Yes;
      // The item stays on the bus when hidden and only reports itself passive; the X icon is
      // really hidden.
      if (m_item) m_item->set_active(m_visible);
      show_fallback();
    });
    return {};
  }

 private:
  // The X tray icon shows while no StatusNotifier host has taken the item.
  void show_fallback() { m_fallback->set_visible(m_visible && (!m_item || !m_watched)); }

  // Needs m_menu to be set. Both forms of an item are connected, as the user may pick from either,
  // and each connection gets its own Selection because each frees its own.
  void connect_selections(const MenuEventHandler& handler) {
    App& app = m_app;
    for (const auto& item : m_menu->items()) {
      auto* own = static_cast<GtkTrayMenuItem*>(item.get());
      g_signal_connect_data(own->bus_item(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                            G_CALLBACK(on_bus_item_activated),
                            new Selection{&app, handler, own->id()}, free_selection,
                            GConnectFlags(0));
      g_signal_connect_data(own->widget(), "activate", G_CALLBACK(on_widget_activated),
                            new Selection{&app, handler, own->id()}, free_selection,
                            GConnectFlags(0));
    }
  }

  std::string m_id;
  App& m_app;
  MainThread m_main;
  bool m_visible = true;
  bool m_watched = true;  // until the item hears otherwise; no X icon flashes up meanwhile
  std::shared_ptr<GtkTrayMenu> m_menu;
  std::unique_ptr<FallbackTrayIcon> m_fallback;
  GObjectPtr<DbusmenuServer> m_menu_server;
  // Declared last and so destroyed first, while the fallback that its callback uses still exists.
  std::unique_ptr<StatusNotifierItem> m_item;
};

// Checks the type of what callers pass in before any work starts; the static casts in the menu and
// tray classes depend on these checks.
class GtkTrayService final : public TrayService {
 public:
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemOptions& options) override {
    std::shared_ptr<MenuItem> item;
    m_main.run([&] { item = std::make_shared<GtkTrayMenuItem>(options, m_main); });
    return item;
  }

  Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) override {
    for (const auto& item : items)
      if (!dynamic_cast<GtkTrayMenuItem*>(item.get()))
        return fail(Error::Code::InvalidInput, "a menu item of another tray service");
    std::shared_ptr<Menu> menu;
    m_main.run([&] { menu = std::make_shared<GtkTrayMenu>(std::move(items)); });
    return menu;
  }

  Result<std::shared_ptr<Tray>> create_tray(App& app, TrayOptions options) override {
    // No menu at all is allowed; such a tray lives on the X icon only.
    if (options.menu && !dynamic_cast<GtkTrayMenu*>(options.menu.get()))
      return fail(Error::Code::InvalidInput, "a menu of another tray service");
    std::shared_ptr<Tray> tray;
    m_main.run([&] { tray = std::make_shared<GtkTray>(app, std::move(options), m_main); });
    return tray;
  }

 private:
  MainThread m_main;
};

}  // namespace

// Lends the GTK form of a menu for use outside the tray, with its entries wired to the given
// handler. The widget still belongs to the menu, which must outlive its use; a menu of another
// kind gives null. There is no hop to the main thread here, so call it there.
GtkWidget* popup_menu_widget(App& app, const Menu& menu, MenuEventHandler on_menu_event) {
  const auto* own = dynamic_cast<const GtkTrayMenu*>(&menu);
  if (!own) return nullptr;
  for (const auto& item : own->items()) {
    auto* entry = static_cast<GtkTrayMenuItem*>(item.get());
    g_signal_connect_data(entry->widget(), "activate", G_CALLBACK(on_widget_activated),
                          new Selection{&app, on_menu_event, entry->id()}, free_selection,
                          GConnectFlags(0));
  }
  return own->widget();
}

std::unique_ptr<TrayService> make_gtk_tray_service() {
  return std::make_unique<GtkTrayService>();
}

}  // namespace platform
