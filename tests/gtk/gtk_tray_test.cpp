/*
 * Checks the tray from the host's side of the session bus: the tests read its tooltip, fetch its
 * menu, send a click and compare the answers with what the tray was given. Client and tray share
 * one thread, so method calls go out asynchronously and the main loop is turned until the reply
 * lands; a blocking call would wait for an answer that this same thread has to send. A tray is
 * made first and addressed only once its name or registration has shown up on the bus. The fixture
 * holds the app, the client connection and the menu item whose text is changed later.
 */
#include "src/platform/gtk_tray.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "src/platform/app.h"
#include "src/platform/gtk_glib_handles.h"

namespace platform {
namespace {

// Just enough of an App to own trays; nothing but the tray is used.
class TrayOnlyApp final : public App {
 public:
  TrayOnlyApp() : App(AppContext{}, make_gtk_tray_service()) {}
  Result<std::shared_ptr<Window>> create_window(const WindowOptions&) override {
    return fail(Error::Code::Unsupported, "no windows");
  }
  std::shared_ptr<Window> get_window(std::string_view) override { return nullptr; }
  DialogAnswer show_message(const MessageDialog&) override { return DialogAnswer::Ok; }
  Result<void> open_url(std::string_view) override { return {}; }
  void exit(int) override {}
  // Ends the process, so a call that no test expects cannot pass unnoticed; run() does the same.
  void restart() override { std::abort(); }
  void cleanup_before_exit() override {}
  // This and run_on_main_thread finish the task before they return, on the caller's thread, so
  // work handed to the app needs no turn of the main loop.
  void spawn(std::function<void()> task) override { task(); }
  void run_on_main_thread(std::function<void()> task) override { task(); }
  Result<std::filesystem::path> resource_dir() const override {
    return fail(Error::Code::NotFound, "none");
  }
  void run() override { std::abort(); }
};

// Turns the main loop until `done` holds or two seconds have passed.
bool spin_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // The condition is tested before the deadline, so one that already holds succeeds without a
  // turn, and the last turn's effect is still seen.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the iteration from blocking when no event is pending, which could hold the loop
    // past its deadline; the 1 ms sleep keeps it from taking a whole processor.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// A D-Bus call from a connection of the test's own, answered while the main
// loop turns (the tray serves on this very thread).
GVariantPtr call(GDBusConnection* bus, const std::string& name, const char* path,
                 const char* interface, const char* method, GVariant* parameters) {
  GVariant* reply = nullptr;
  bool finished = false;
  // The callback is a plain C function pointer and can capture nothing, so it reaches these locals
  // through its data argument.
  struct Pending {
    GVariant** reply;
    bool* finished;
  } pending{&reply, &finished};
  g_dbus_connection_call(
      bus, name.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // The error is not asked for: a failed call leaves the reply null, and the caller gets an
        // empty pointer.
        auto* p = static_cast<Pending*>(data);
        *p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        *p->finished = true;
      },
      &pending);
  spin_until([&] { return finished; });
  return GVariantPtr(reply);
}

// Get answers with a tuple holding one variant, hence the two steps of unwrapping. Inside is the
// ToolTip structure: icon name, icon pixmaps, title, description, so the title is child 2.
std::string tooltip_title(GDBusConnection* bus, const std::string& name) {
  auto reply = call(bus, name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                    g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"));
  if (!reply) return "<no answer>";
  GVariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
  GVariantPtr tooltip(g_variant_get_variant(boxed.get()));
  GVariantPtr title(g_variant_get_child_value(tooltip.get(), 2));
  return g_variant_get_string(title.get(), nullptr);
}

struct MenuEntry {
  int id;
  std::string label;
  bool enabled;
};

// Asks for the layout from the root item 0, to unlimited depth (-1) and with all properties (an
// empty name list). The reply is a revision followed by the root's id, properties and children, so
// child 1 is the root and its child 2 the list of entries.
std::vector<MenuEntry> menu_layout(GDBusConnection* bus, const std::string& name,
                                   const std::string& path) {
  const char* none[] = {nullptr};
  auto reply = call(bus, name, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                    g_variant_new("(ii^as)", 0, -1, none));
  std::vector<MenuEntry> entries;
  if (!reply) return entries;
  GVariantPtr layout(g_variant_get_child_value(reply.get(), 1));
  GVariantPtr children(g_variant_get_child_value(layout.get(), 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    GVariantPtr boxed(g_variant_get_child_value(children.get(), i));
    GVariantPtr child(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get_child(child.get(), 0, "i", &id);
    g_variant_get_child(child.get(), 1, "@a{sv}", &properties);
    GVariantDict dict;
    g_variant_dict_init(&dict, properties);
    // A menu may leave out properties that have their default value, so these starting values
    // stand when a lookup finds nothing.
    const char* label = "";
    gboolean enabled = TRUE;
    g_variant_dict_lookup(&dict, "label", "&s", &label);
    g_variant_dict_lookup(&dict, "enabled", "b", &enabled);
    // The label still points into the properties here; the entry copies it before they are
    // released below.
    entries.push_back({id, label, enabled != FALSE});
    g_variant_dict_clear(&dict);
    g_variant_unref(properties);
  }
  return entries;
}

// Finds this process's item by its process id. For process 4321 the prefix ends in "-4321-", and
// the closing dash keeps an item of process 43210 from matching. Gives an empty string while there
// is none, and the last match if there are several.
std::string own_item_name(GDBusConnection* bus) {
  auto reply = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "ListNames", nullptr);
  const std::string prefix = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-";
  GVariantIter* names = nullptr;
  g_variant_get(reply.get(), "(as)", &names);
  const char* name = nullptr;
  std::string found;
  while (g_variant_iter_next(names, "&s", &name))
    if (std::string_view(name).starts_with(prefix)) found = name;
  g_variant_iter_free(names);
  return found;
}

class GtkTray : public testing::Test {
 protected:
  void SetUp() override {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") || !gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "needs a display and a session bus";
    GError* error = nullptr;
    // A private connection, not the shared one from g_bus_get, so it has a unique name of its own.
    // The message bus flag makes it introduce itself to the bus, which must happen before other
    // calls.
    m_bus.reset(g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    ASSERT_TRUE(m_bus) << (error ? error->message : "");
  }

  // The menu handler keeps a reference to `selected`, so the vector has to outlive it; the tests
  // declare it before the tray.
  std::shared_ptr<Tray> make_tray(std::vector<std::string>& selected) {
    auto status = m_app.create_menu_item({"status", "No AI is working", Enabled::No});
    auto quit = m_app.create_menu_item({"quit", "Quit", Enabled::Yes});
    EXPECT_TRUE(status && quit);
    m_status = *status;
    auto menu = m_app.create_menu({*status, *quit});
    EXPECT_TRUE(menu);
    TrayOptions options;
    options.id = "main";
    // Two pixels in one row, four bytes each: opaque red, then blue at about half opacity.
    options.icon = RgbaImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
    options.tooltip = "Velmo Quillanthorpe";
    options.menu = *menu;
    options.on_menu_event = [&selected](App&, const MenuEvent& event) {
      selected.push_back(event.id);
    };
    auto tray = m_app.create_tray(std::move(options));
    EXPECT_TRUE(tray);
    return tray ? *tray : nullptr;
  }

  std::string menu_path(const std::string& name) {
    auto reply = call(m_bus.get(), name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                      "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
    GVariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
    GVariantPtr path(g_variant_get_variant(boxed.get()));
    return g_variant_get_string(path.get(), nullptr);
  }

  TrayOnlyApp m_app;
  GObjectPtr<GDBusConnection> m_bus;
  std::shared_ptr<MenuItem> m_status;
};

TEST_F(GtkTray, PublishesTooltipAndMenuOnTheBus) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  std::string name;
  // The name is assigned inside the condition, so it is set once the wait succeeds.
  ASSERT_TRUE(spin_until([&] { return !(name = own_item_name(m_bus.get())).empty(); }));
  EXPECT_EQ(tooltip_title(m_bus.get(), name), "Velmo Quillanthorpe");

  ASSERT_TRUE(tray->set_tooltip("Velmo Quillanthorpe: a_b, c working"));
  EXPECT_EQ(tooltip_title(m_bus.get(), name), "Velmo Quillanthorpe: a_b, c working");

  const std::string path = menu_path(name);
  auto entries = menu_layout(m_bus.get(), name, path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "No AI is working");
  EXPECT_FALSE(entries[0].enabled);
  EXPECT_EQ(entries[1].label, "Quit");
  EXPECT_TRUE(entries[1].enabled);

  // Underscores are doubled so that the host does not take them as mnemonics.
  ASSERT_TRUE(m_status->set_text("Working: a_b"));
  entries = menu_layout(m_bus.get(), name, path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Working: a__b");

  // The id comes from the layout just read, as the menu chooses its own numbers. The reply is not
  // looked at: the handler's record below shows whether the click arrived.
  call(m_bus.get(), name, path.c_str(), "com.canonical.dbusmenu", "Event",
       g_variant_new("(isvu)", entries[1].id, "clicked", g_variant_new_int32(0), 0u));
  ASSERT_TRUE(spin_until([&] { return !selected.empty(); }));
  EXPECT_EQ(selected, std::vector<std::string>{"quit"});
}

TEST_F(GtkTray, CutsLongTooltipsTo127Utf16Units) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  std::string name;
  ASSERT_TRUE(spin_until([&] { return !(name = own_item_name(m_bus.get())).empty(); }));
  // 21 + 200 + 8 = 229 characters, all ASCII, so bytes and UTF-16 units count alike and the
  // expected text is the first 127 bytes: the 21 of the opening and 106 x's.
  const std::string long_text = "Velmo Quillanthorpe: " + std::string(200, 'x') + " working";
  ASSERT_TRUE(tray->set_tooltip(long_text));
  EXPECT_EQ(tooltip_title(m_bus.get(), name), long_text.substr(0, 127));
}

// A StatusNotifierWatcher of the test's own, which records what registers.
TEST_F(GtkTray, RegistersWithTheWatcher) {
  static const char* xml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    </interface></node>)xml";
  GDBusNodeInfoPtr info(g_dbus_node_info_new_for_xml(xml, nullptr));
  std::vector<std::string> registered;
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        const char* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        static_cast<std::vector<std::string>*>(data)->push_back(service);
        // The method has to be answered even though it returns nothing, or its caller would wait
        // until its call times out.
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr,
      nullptr,
      {}};
  // The object is in place before the name is requested, so a registration sent as soon as the
  // name appears finds something to answer it.
  const guint object =
      g_dbus_connection_register_object(m_bus.get(), "/StatusNotifierWatcher", info->interfaces[0],
                                        &vtable, &registered, nullptr, nullptr);
  bool owned = false;
  const guint owner = g_bus_own_name_on_connection(
      m_bus.get(), "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; },
      nullptr, &owned, nullptr);
  // The tray is made only after the name is owned, so a watcher is already there when it starts.
  ASSERT_TRUE(spin_until([&] { return owned; }));

  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  ASSERT_TRUE(spin_until([&] { return !registered.empty(); }));
  EXPECT_EQ(registered.front(), own_item_name(m_bus.get()));

  // Both callbacks write to locals of this test, so name and object are given up before those go
  // out of scope.
  g_bus_unown_name(owner);
  g_dbus_connection_unregister_object(m_bus.get(), object);
}

}  // namespace
}  // namespace platform
