/*
 * Builds trays through the app's public calls and then reads them back from outside, as a
 * desktop's tray host would, over the session bus. The fixture makes a tray with a disabled status
 * entry and a Quit entry, whose handler appends each selected id to a vector owned by the test.
 * Tests first wait for the item's bus name, then compare tooltip, menu and status as seen under
 * that name. Clicks travel back over the bus into the handler, so they are awaited by running the
 * loop. The last test skips the bus and works on the GTK menu directly.
 */
#include "src/platform/gtk/tray/tray.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "gtk/support/gtk_loop.h"
#include "gtk/support/tray_bus.h"
#include "src/platform/app.h"
#include "src/platform/gtk/glib_handles.h"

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
  void restart() override { std::abort(); }
  void cleanup_before_exit() override {}
  // Runs the task before returning, on the calling thread, as run_on_main_thread does; no queue
  // has to be drained before a test checks the outcome.
  void spawn(std::function<void()> task) override { task(); }
  void run_on_main_thread(std::function<void()> task) override { task(); }
  Result<std::filesystem::path> resource_dir() const override {
    return fail(Error::Code::NotFound, "none");
  }
  void run() override { std::abort(); }
};

class GtkTray : public testing::Test {
 protected:
  // A skip here keeps the test body from running, so the bodies can rely on an initialised GTK and
  // a connected bus.
  void SetUp() override {
    if (!m_bus.connected() || !gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "needs a display and a session bus";
  }

  // Polls for up to two seconds while the loop runs, looking at names that belong to this process
  // id. If several are listed the last one wins; on timeout the result is empty, which callers
  // assert against before using it.
  std::string own_item() {
    std::string name;
    test_support::run_until(
        [&] {
          auto names = m_bus.item_names(getpid());
          if (!names.empty()) name = names.back();
          return !name.empty();
        },
        std::chrono::seconds(2));
    return name;
  }

  // The handler keeps a reference to `selected`, so the vector must outlive the tray. The tests
  // declare it before the tray, which makes it the later of the two to be destroyed.
  std::shared_ptr<Tray> make_tray(std::vector<std::string>& selected) {
    auto status = m_app.create_menu_item({"status", "No AI is working", Enabled::No});
    auto quit = m_app.create_menu_item({"quit", "Quit", Enabled::Yes});
    EXPECT_TRUE(status && quit);
    m_status = *status;
    auto menu = m_app.create_menu({*status, *quit});
    EXPECT_TRUE(menu);
    TrayOptions options;
    options.id = "main";
    // Two pixels by one at four bytes each, hence 8 bytes: an opaque red pixel, then a blue one
    // with alpha 128.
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

  // Constructed with the fixture, so the tray service is created before SetUp calls
  // gtk_init_check.
  TrayOnlyApp m_app;
  test_support::TrayBus m_bus;
  // Kept so that a test can change the first entry after the menu has been handed to the tray.
  std::shared_ptr<MenuItem> m_status;
};

TEST_F(GtkTray, PublishesTooltipAndMenuOnTheBus) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  const std::string name = own_item();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(m_bus.tooltip_title(name), "Velmo Quillanthorpe");

  // The underscore comes back single here, while the same text in a menu label comes back doubled.
  ASSERT_TRUE(tray->set_tooltip("Velmo Quillanthorpe: a_b, c working"));
  EXPECT_EQ(m_bus.tooltip_title(name), "Velmo Quillanthorpe: a_b, c working");

  auto entries = m_bus.menu(name);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "No AI is working");
  EXPECT_FALSE(entries[0].enabled);
  EXPECT_EQ(entries[1].label, "Quit");
  EXPECT_TRUE(entries[1].enabled);

  // Underscores are doubled so that the host does not take them as mnemonics.
  ASSERT_TRUE(m_status->set_text("Working: a_b"));
  entries = m_bus.menu(name);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Working: a__b");

  // The click names the entry by its number on the bus; the handler must report the app's own id,
  // "quit".
  m_bus.click(name, entries[1].id);
  ASSERT_TRUE(test_support::run_until([&] { return !selected.empty(); }, std::chrono::seconds(2)));
  EXPECT_EQ(selected, std::vector<std::string>{"quit"});
}

TEST_F(GtkTray, TakesAnotherMenuAndGoesPassiveWhenHidden) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  const std::string name = own_item();
  ASSERT_FALSE(name.empty());

  auto open = m_app.create_menu_item({"open", "Open", Enabled::Yes});
  ASSERT_TRUE(open);
  auto menu = m_app.create_menu({*open});
  ASSERT_TRUE(menu);
  std::vector<std::string> chosen;
  // Replaces the handler along with the menu: the click below must land in `chosen` and leave
  // `selected` empty.
  ASSERT_TRUE(tray->set_menu(
      *menu, [&chosen](App&, const MenuEvent& event) { chosen.push_back(event.id); }));
  auto entries = m_bus.menu(name);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].label, "Open");
  m_bus.click(name, entries[0].id);
  ASSERT_TRUE(test_support::run_until([&] { return !chosen.empty(); }, std::chrono::seconds(2)));
  EXPECT_EQ(chosen, std::vector<std::string>{"open"});
  EXPECT_TRUE(selected.empty());

  ASSERT_TRUE((*open)->set_enabled(Enabled::No));
  // at() throws on an empty menu, which fails the test instead of reading past the end.
  EXPECT_FALSE(m_bus.menu(name).at(0).enabled);

  // Reads the property afresh on each call. A failed call gives an empty string, which matches
  // neither expected state.
  auto status = [&] {
    auto reply = m_bus.call(name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Status"));
    if (!reply) return std::string();
    GVariant* value = nullptr;
    // Get answers with a variant inside a tuple. Unpacking "v" yields a reference the caller must
    // release, and the text is copied out first because it points into that value.
    g_variant_get(reply.get(), "(v)", &value);
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
  };
  EXPECT_EQ(status(), "Active");
  ASSERT_TRUE(tray->set_visible(Visible::No));
  // A hidden tray still answers under the same bus name; just its status changes.
  EXPECT_EQ(status(), "Passive");
  ASSERT_TRUE(tray->set_visible(Visible::Yes));
  EXPECT_EQ(status(), "Active");
  EXPECT_TRUE(tray->set_icon(RgbaImage{1, 1, {0, 255, 0, 255}}));
}

TEST_F(GtkTray, CutsLongTooltipsTo127Utf16Units) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  const std::string name = own_item();
  ASSERT_FALSE(name.empty());
  // 21 characters, 200 x's and 8 more make 229. The cut at 127 leaves the prefix and 106 x's; all
  // of it is ASCII, so bytes and UTF-16 units count alike.
  const std::string long_text = "Velmo Quillanthorpe: " + std::string(200, 'x') + " working";
  ASSERT_TRUE(tray->set_tooltip(long_text));
  EXPECT_EQ(m_bus.tooltip_title(name), long_text.substr(0, 127));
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
        // "&s" borrows the string from `parameters`, so push_back has to copy it before the call
        // ends.
        g_variant_get(parameters, "(&s)", &service);
        static_cast<std::vector<std::string>*>(data)->push_back(service);
        // The method declares no output, so null stands for an empty reply. Without an answer the
        // caller would wait until its timeout.
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr,
      nullptr,
      {}};
  GDBusConnection* bus = m_bus.connection();
  // The object is exported before the name is requested, so whoever sees the name appear can
  // already call it.
  const guint object = g_dbus_connection_register_object(
      bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, &registered, nullptr, nullptr);
  bool owned = false;
  const guint owner = g_bus_own_name_on_connection(
      bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; },
      nullptr, &owned, nullptr);
  // The name is acquired through a loop callback; waiting here means a watcher is present when the
  // tray is created.
  ASSERT_TRUE(test_support::run_until([&] { return owned; }, std::chrono::seconds(2)));

  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  const std::string name = own_item();
  ASSERT_FALSE(name.empty());
  // Trays of other processes on the same bus may register too.
  EXPECT_TRUE(test_support::run_until(
      [&] { return std::find(registered.begin(), registered.end(), name) != registered.end(); },
      std::chrono::seconds(2)));

  // Both registrations hold pointers to locals of this test, so they are ended before those go out
  // of scope.
  g_bus_unown_name(owner);
  g_dbus_connection_unregister_object(bus, object);
}

// The X tray icon's menu, for desktops without a StatusNotifier host, is a
// GtkMenu of the same items that reports the same selections.
GtkMenuItem* fallback_menu_item(const char* label) {
  // The caller frees the list but not the windows in it. A GtkMenu sits inside a toplevel of its
  // own, so it is found here even while not shown. The returned item is borrowed from its menu.
  GList* toplevels = gtk_window_list_toplevels();
  GtkMenuItem* found = nullptr;
  for (GList* window = toplevels; window && !found; window = window->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    if (!child || !GTK_IS_MENU(child)) continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* item = items; item; item = item->next)
      if (g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)), label) == 0)
        found = GTK_MENU_ITEM(item->data);
    g_list_free(items);
  }
  g_list_free(toplevels);
  return found;
}

TEST_F(GtkTray, TheFallbackMenuReportsSelectionsAndFollowsTexts) {
  std::vector<std::string> selected;
  auto tray = make_tray(selected);
  ASSERT_TRUE(m_status->set_text("Working: a_b"));
  // GTK's label holds the plain text with one underscore, unlike the "a__b" sent over the bus.
  GtkMenuItem* status = fallback_menu_item("Working: a_b");
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(status)));
  GtkMenuItem* quit = fallback_menu_item("Quit");
  ASSERT_NE(quit, nullptr);
  // Activation emits its signal synchronously, so the selection is checked at once, without
  // running the loop.
  gtk_menu_item_activate(quit);
  EXPECT_EQ(selected, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace platform
