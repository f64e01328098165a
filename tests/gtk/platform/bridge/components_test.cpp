// The shell's own components, called from a page of window `main` through the
// real bridge and the program's own capability table.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>

#include "config/access_table.h"
#include "config/permission_manifests.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/tray_bus.h"
#include "gtk/support/url_recorder.h"
#include "src/platform/bridge/builder.h"
#include "src/platform/bridge/plugins.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/gtk/app.h"
#include "src/platform/gtk/tray/tray.h"
#include "src/platform/gtk/web_window.h"

namespace platform {
namespace {

using nlohmann::json;
using test_support::run_until;

// The page runs a list of steps and reports each outcome with `report`, the
// test's own command. A step is {key, args, save}: a string "$name" (or
// "$name[0]") in the arguments stands for what step `save: name` answered,
// "$callback" for a page function that records what it is called with, and
// the key "wait" for a pause of 300 ms.
constexpr const char* kRunner = R"js(
  var heard = [];
  var saved = {};
  function fill(value) {
    if (typeof value === 'string' && value === '$callback') {
      return window.shellBridge.callback(function (payload) { heard.push(payload); });
    }
    if (typeof value === 'string' && value.charAt(0) === '$') {
      var match = /^\$(\w+)(?:\[(\d+)\])?$/.exec(value);
      var found = saved[match[1]];
      return match[2] === undefined ? found : found[Number(match[2])];
    }
    if (Array.isArray(value)) return value.map(fill);
    if (value && typeof value === 'object') {
      var out = {};
      Object.keys(value).forEach(function (key) { out[key] = fill(value[key]); });
      return out;
    }
    return value;
  }
  async function run(steps) {
    var outcomes = [];
    for (var i = 0; i < steps.length; i++) {
      var step = steps[i];
      if (step.key === 'wait') {
        await new Promise(function (done) { setTimeout(done, 300); });
        outcomes.push({ok: true, value: null});
        continue;
      }
      try {
        var value = await window.shellBridge.invoke(step.key, fill(step.args));
        if (step.save) saved[step.save] = value;
        outcomes.push({ok: true, value: value === undefined ? null : value});
      } catch (error) {
        outcomes.push({ok: false, error: String(error)});
      }
    }
    await window.shellBridge.invoke('report', {outcomes: outcomes, heard: heard});
  }
  run(STEPS);
)js";

// The shell scheme is registered once per process, with the first provider;
// each test puts its own page into this one.
class PageAssets final : public AssetProvider {
 public:
  // Must be called before the window is opened. The lock is there because the app asks for files
  // through get() in its own time.
  void set_page(std::string html) {
    std::lock_guard lock(m_mutex);
    m_page = std::move(html);
  }
  // Answers just the start page and gives nullopt for other names. The bytes are a copy, so a
  // later set_page cannot change an answer that has been given out.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    std::lock_guard lock(m_mutex);
    if (key != "/index.html") return std::nullopt;
    return std::vector<std::uint8_t>(m_page.begin(), m_page.end());
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
    return {};
  }
  std::vector<CspHash> csp_hashes(std::string_view) const override { return {}; }

 private:
  // Mutable because get() is const and still has to lock.
  mutable std::mutex m_mutex;
  std::string m_page;
};

// Steps are written as positional lists, so the order of the fields is part of how the tables
// below read: key, arguments, name to save under, expected rejection. A step that expects a
// rejection but saves nothing has to give an empty text in third place.
struct Step {
  std::string key;
  // A step with just a key sends an empty object, not null.
  json args = json::object();
  // Empty means that the answer is not kept; otherwise later steps can refer to it as "$name" or
  // "$name[0]".
  std::string save;
  // The rejection this platform answers with; none: the call resolves.
  std::optional<std::string> rejected;
};

// What the page sent back: one outcome per step in the order of the steps, pauses included, and
// the payloads its callbacks were given in the order they came.
struct Report {
  std::vector<json> outcomes;
  std::vector<json> heard;
};

// Writes a picture of 3 by 2 pixels to `file` and gives the file's bytes as the text of a JSON
// list. The file stays on disk, because other steps load it by its path and reveal it in its
// folder.
std::string png_file_bytes_json(const std::filesystem::path& file) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  // The first null declines the error report; the second ends the variable list of save options
  // and may not be left out.
  gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  gchar* contents = nullptr;
  gsize length = 0;
  g_file_get_contents(file.c_str(), &contents, &length, nullptr);
  json bytes = json::array();
  // The cast keeps bytes above 127 positive where char is signed: the first byte of a PNG file is
  // 0x89, which would otherwise be listed as -119 instead of 137 and be no valid byte for the
  // image component.
  for (gsize i = 0; i < length; ++i) bytes.push_back(static_cast<unsigned char>(contents[i]));
  g_free(contents);
  return bytes.dump();
}

// Runs lists of component calls from a page under the program's own access table. SetUp prepares
// the table, the spec and the context; the app itself is made in run(), since the page it shows
// depends on the steps.
class GtkComponentsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The desktop's default handler for web addresses and folders writes
    // down what it was asked to open.
    s_home = std::make_unique<test_support::DesktopHome>();
    // Done before GTK starts, as GLib looks up the user's folders once and keeps them. The
    // expected path of the appConfig folder further down relies on this home.
    s_home->use_in_this_process();
    s_opened = test_support::install_url_recorder(s_home->path());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  // WebKit's processes end before the folder they write to goes.
  static void TearDownTestSuite() { s_home.reset(); }

  static std::string opened() {
    std::ifstream file(s_opened);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Leaves m_app empty: a test has no window until it calls run().
  void SetUp() override {
    // The check below and granted_component_keys() share this one table, so the keys the test
    // demands an answer for are the keys the bridge lets through.
    m_table = std::make_shared<velmo_quillanthorpe::AccessTable>(
        velmo_quillanthorpe::build_access_table(velmo_quillanthorpe::build_permission_manifests()));
    AppSpec spec;
    spec.invoke_key = Builder().spec().invoke_key;
    // The dialog, updater and process plugins are installed although a page may not call some of
    // their keys. With them present, a refusal shows the table at work and not just an absent
    // component.
    spec.plugins = {url_opener_plugin(), message_dialog_plugin(), updater_plugin(),
                    process_plugin()};
    // The check is bound to the shell's own origin, so the test page has to be served through the
    // shell scheme and not from a local web server.
    auto table_check = velmo_quillanthorpe::make_access_check(m_table, std::string(SHELL_ORIGIN));
    // `report` belongs to the test and is let through ahead of the table. Everything else, the
    // component keys included, gets the table's verdict. The lambda holds the check by value and
    // so does not depend on locals of SetUp.
    spec.access_check = [table_check](const AccessRequest& request) -> Result<AccessGrant> {
      if (request.command == "report") return AccessGrant{};
      return table_check(request);
    };
    // Takes `report` and nothing else; a component key does not need this handler, as the plugins
    // answer those.
    spec.invoke_handler = [this](PendingCommand command) {
      if (command.name() != "report") return false;
      const auto& args = std::get<json>(command.args());
      std::lock_guard lock(m_mutex);
      // `args` is const, and a const lookup requires the key to exist; the runner sends both lists
      // even when they are empty. Assigning m_report is what ends the wait in run().
      m_report =
          Report{args["outcomes"].get<std::vector<json>>(), args["heard"].get<std::vector<json>>()};
      command.resolve(nullptr);
      return true;
    };
    AppContext context;
    context.product_name = "Components Test";
    context.version = "1.2.3";
    context.identifier = "org.example.components";
    // The context and the spec are kept as members because run() has yet to add the page to the
    // context and to build the app from both.
    m_app_context = context;
    m_spec = std::move(spec);
  }

  // Ends the app, then lets the loop run for 300 ms so that WebKit can finish closing the page
  // before the next test begins. A test that did not reach run() has no app, and the reset then
  // does nothing.
  void TearDown() override {
    m_app.reset();
    run_until([] { return false; }, std::chrono::milliseconds(300));
  }

  // Opens window `main` on a local page that runs `steps`; gives the report.
  Report run(const std::vector<Step>& steps) {
    // Call this once per test. m_report is not cleared here, so a second call would find the first
    // report and return it without waiting for its own page. The steps are turned into a JSON
    // list, which is also a valid script literal and can be put into the runner as it stands.
    json list = json::array();
    for (const auto& step : steps) {
      json entry = {{"key", step.key}, {"args", step.args}};
      // The runner saves an answer if the entry has a `save` name, so the name is left out when it
      // is empty.
      if (!step.save.empty()) entry["save"] = step.save;
      list.push_back(entry);
    }
    std::string script = kRunner;
    // The five letters of the marker are replaced where they first occur. The runner spells its
    // own variable in small letters, so the one match is the call at its end. The arguments must
    // not contain a closing script tag, which would cut the page's script short.
    script.replace(script.find("STEPS"), 5, list.dump());
    // A static, so that later tests hand over the same provider the scheme was registered with; a
    // new object per test would not be asked, and the first test's page would show again.
    static const auto s_assets = std::make_shared<PageAssets>();
    s_assets->set_page("<!doctype html><html><head><title>t</title></head><body><script>" + script +
                       "</script></body></html>");
    // Works on a copy, so the stored context stays without assets.
    AppContext context = m_app_context;
    context.assets = s_assets;
    m_app =
        std::make_unique<GtkApp>(m_spec, std::move(context), std::vector<std::string>{}, nullptr);
    // Has to precede the window, whose page may call the tray component as soon as it loads.
    m_app->set_trays(make_gtk_tray_service());
    WindowOptions options;
    options.label = "main";
    options.title = "Components Test";
    options.url = std::string(SHELL_ORIGIN) + "/";
    options.inner_size = {640, 400};
    // An expectation and not an assertion, because GoogleTest's ASSERT macros work only in
    // functions that return void.
    EXPECT_TRUE(m_app->create_window(options));
    // The limit covers the whole list of steps, pauses of 300 ms included. The loop runs
    // meanwhile, and that is what lets the components answer.
    EXPECT_TRUE(run_until([&] { return report().has_value(); }, std::chrono::seconds(60)));
    auto seen = report();
    // After a timeout the caller gets an empty report, so it should check the number of outcomes
    // before indexing into them.
    return seen ? *seen : Report{};
  }

  // A copy taken under the lock; nullopt until the page has reported.
  std::optional<Report> report() {
    std::lock_guard lock(m_mutex);
    return m_report;
  }

  // Null when there is no window `main` or it is of another kind. The pointer is borrowed: it is
  // good as long as the app keeps the window.
  GtkWindow* main_window() {
    auto* window = dynamic_cast<GtkWebWindow*>(m_app->get_window("main").get());
    return window ? window->gtk_window() : nullptr;
  }

  // Every component key the table grants to window `main`.
  std::set<std::string> granted_component_keys() const {
    // Keeps the keys that begin with "plugin:", so the program's own commands in the table are
    // left out.
    std::set<std::string> keys;
    for (const auto& [key, grants] : m_table->allowed)
      if (key.rfind("plugin:", 0) == 0) keys.insert(key);
    return keys;
  }

  static inline std::unique_ptr<test_support::DesktopHome> s_home;
  static inline std::filesystem::path s_opened;
  std::shared_ptr<velmo_quillanthorpe::AccessTable> m_table;
  AppSpec m_spec;
  AppContext m_app_context;
  std::unique_ptr<GtkApp> m_app;
  std::mutex m_mutex;
  std::optional<Report> m_report;
};

std::string describe(const json& outcome) {
  return outcome.dump();
}

// Checks in both directions: the listed calls have to answer as stated, and a key that the table
// grants has to be in the list. Granting a new component key therefore makes this test fail until
// a step for it is added.
TEST_F(GtkComponentsTest, EveryGrantedKeyAnswers) {
  std::filesystem::path png = s_home->path() / "icon.png";
  // The helper's text is parsed back into a list so that it can be used as the `bytes` argument.
  // The call also creates the file that later steps use by path.
  json png_bytes = json::parse(png_file_bytes_json(png));
  const std::string folder = s_home->path().string();
  // Two by two pixels of four bytes each: opaque red, green and blue, then white with an alpha of
  // 0. The last one would come back changed if the image were stored with its colours multiplied
  // by alpha.
  const json pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
  const std::string not_shown = "menu bars are not shown on this platform";

  // The order matters, as later steps use what earlier ones saved. Menus, items and trays answer
  // with a list whose first element is the resource id, hence "$menu[0]", while an image answers
  // with the bare id, hence "$image". The menu goes from [item] to [check, item], then [check,
  // icon, item]; removing the icon and then position 0 leaves [item] for the pop-up and the tray.
  // The pause before `unlisten` gives both events time to arrive, and the toggles come in pairs so
  // that the second undoes the first.
  const std::vector<Step> steps = {
      {"plugin:app|version"},
      {"plugin:app|name"},
      {"plugin:app|shell_version"},
      {"plugin:app|identifier"},
      {"plugin:app|bundle_type"},
      {"plugin:app|register_listener", {{"event", "back-button"}, {"handler", 7}}},
      {"plugin:app|remove_listener", {{"event", "back-button"}, {"handler", 7}}},
      {"plugin:app|supports_multiple_windows"},

      {"plugin:event|listen", {{"event", "ping"}, {"handler", "$callback"}}, "listener"},
      {"plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 1}}}}},
      {"plugin:event|emit_to",
       {{"event", "ping"}, {"target", {{"kind", "Window"}, {"label", "main"}}}, {"payload", 2}}},
      {"wait"},
      {"plugin:event|unlisten", {{"event", "ping"}, {"eventId", "$listener"}}},

      {"plugin:image|new", {{"rgba", pixels}, {"width", 2}, {"height", 2}}, "image"},
      {"plugin:image|from_bytes", {{"bytes", png_bytes}}, "decoded"},
      {"plugin:image|from_path", {{"path", png.string()}}, "loaded"},
      {"plugin:image|rgba", {{"rid", "$image"}}},
      {"plugin:image|size", {{"rid", "$loaded"}}},

      {"plugin:menu|new", {{"kind", "Menu"}}, "menu"},
      {"plugin:menu|new",
       {{"kind", "MenuItem"}, {"options", {{"id", "hello"}, {"text", "Hello"}}}},
       "item"},
      {"plugin:menu|new", {{"kind", "Check"}, {"options", {{"text", "Pin"}}}}, "check"},
      {"plugin:menu|new", {{"kind", "Icon"}, {"options", {{"text", "Logo"}}}}, "icon"},
      {"plugin:menu|create_default", {}, "default"},
      {"plugin:menu|append", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"items", {"$item[0]"}}}},
      {"plugin:menu|prepend", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"items", {"$check[0]"}}}},
      {"plugin:menu|insert",
       {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"items", {"$icon[0]"}}, {"position", 1}}},
      {"plugin:menu|items", {{"rid", "$menu[0]"}, {"kind", "Menu"}}},
      {"plugin:menu|get", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"id", "hello"}}},
      {"plugin:menu|text", {{"rid", "$item[0]"}, {"kind", "MenuItem"}}},
      {"plugin:menu|set_text", {{"rid", "$item[0]"}, {"kind", "MenuItem"}, {"text", "Hi"}}},
      {"plugin:menu|is_enabled", {{"rid", "$item[0]"}, {"kind", "MenuItem"}}},
      {"plugin:menu|set_enabled", {{"rid", "$item[0]"}, {"kind", "MenuItem"}, {"enabled", false}}},
      {"plugin:menu|is_checked", {{"rid", "$check[0]"}, {"kind", "Check"}}},
      {"plugin:menu|set_checked", {{"rid", "$check[0]"}, {"kind", "Check"}, {"checked", true}}},
      {"plugin:menu|set_accelerator",
       {{"rid", "$item[0]"}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+H"}}},
      {"plugin:menu|set_icon", {{"rid", "$icon[0]"}, {"kind", "Icon"}, {"icon", "$image"}}},
      {"plugin:menu|remove",
       {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"item", {"$icon[0]", "Icon"}}}},
      {"plugin:menu|remove_at", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"position", 0}}},
      {"plugin:menu|popup", {{"rid", "$menu[0]"}, {"kind", "Menu"}}},
      {"plugin:menu|set_as_app_menu", {{"rid", "$menu[0]"}, {"kind", "Menu"}}, "", not_shown},
      {"plugin:menu|set_as_window_menu", {{"rid", "$menu[0]"}, {"kind", "Menu"}}, "", not_shown},
      {"plugin:menu|set_as_macos_window_menu", {{"rid", "$menu[0]"}, {"kind", "Menu"}}},
      {"plugin:menu|set_as_macos_help_menu", {{"rid", "$menu[0]"}, {"kind", "Menu"}}},

      {"plugin:path|join", {{"paths", {"a", "b/../c", "d"}}}},
      {"plugin:path|normalize", {{"path", "/x/./y//z/.."}}},
      {"plugin:path|resolve", {{"paths", {"/tmp", "a", "../b"}}}},
      {"plugin:path|dirname", {{"path", "/a/b/c.txt"}}},
      {"plugin:path|extname", {{"path", "/a/b/c.txt"}}},
      {"plugin:path|basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}},
      {"plugin:path|is_absolute", {{"path", "a/b"}}},
      {"plugin:path|resolve_directory", {{"directory", "appConfig"}, {"path", "settings.json"}}},
      {"plugin:path|resolve_program", {{"program", "sh"}}},

      {"plugin:tray|new",
       {{"id", "page-tray"}, {"tooltip", "From the page"}, {"menu", "$menu[0]"}},
       "tray"},
      {"plugin:tray|get_by_id", {{"id", "page-tray"}}},
      {"plugin:tray|set_icon", {{"rid", "$tray[0]"}, {"icon", "$image"}}},
      {"plugin:tray|set_icon_from_native", {{"rid", "$tray[0]"}, {"icon", "folder"}}},
      {"plugin:tray|set_icon_as_template", {{"rid", "$tray[0]"}, {"asTemplate", true}}},
      {"plugin:tray|set_template_icon", {{"rid", "$tray[0]"}, {"icon", "$image"}}},
      {"plugin:tray|set_template_icon_from_native", {{"rid", "$tray[0]"}, {"icon", "folder"}}},
      {"plugin:tray|set_menu", {{"rid", "$tray[0]"}, {"menu", "$default[0]"}}},
      {"plugin:tray|show_menu",
       {{"rid", "$tray[0]"}},
       "",
       "the desktop opens a tray icon's menu itself on this platform"},
      {"plugin:tray|set_show_menu_on_left_click", {{"rid", "$tray[0]"}, {"onLeft", false}}},
      {"plugin:tray|set_show_menu_on_right_click", {{"rid", "$tray[0]"}, {"onRight", true}}},
      {"plugin:tray|set_title", {{"rid", "$tray[0]"}, {"title", "Title"}}},
      {"plugin:tray|set_tooltip", {{"rid", "$tray[0]"}, {"tooltip", "Changed"}}},
      {"plugin:tray|set_visible", {{"rid", "$tray[0]"}, {"visible", false}}},
      {"plugin:tray|set_temp_dir_path", {{"rid", "$tray[0]"}, {"path", folder}}},
      {"plugin:tray|remove_by_id", {{"id", "page-tray"}}},

      {"plugin:resources|close", {{"rid", "$decoded"}}},

      {"plugin:webview|get_all_webviews"},
      {"plugin:webview|webview_position"},
      {"plugin:webview|webview_size"},
      {"plugin:webview|toggle_devtools"},
      {"plugin:webview|toggle_devtools"},

      {"plugin:window|get_all_windows"},
      {"plugin:window|title"},
      {"plugin:window|theme"},
      {"plugin:window|scale_factor"},
      {"plugin:window|inner_position"},
      {"plugin:window|inner_size"},
      {"plugin:window|outer_position"},
      {"plugin:window|outer_size"},
      {"plugin:window|activity_name"},
      {"plugin:window|scene_identifier"},
      {"plugin:window|cursor_position"},
      {"plugin:window|current_monitor"},
      {"plugin:window|primary_monitor"},
      {"plugin:window|available_monitors"},
      {"plugin:window|monitor_from_point", {{"x", 10}, {"y", 10}}},
      {"plugin:window|is_always_on_top"},
      {"plugin:window|is_closable"},
      {"plugin:window|is_decorated"},
      {"plugin:window|is_enabled"},
      {"plugin:window|is_focused"},
      {"plugin:window|is_fullscreen"},
      {"plugin:window|is_maximizable"},
      {"plugin:window|is_maximized"},
      {"plugin:window|is_minimizable"},
      {"plugin:window|is_minimized"},
      {"plugin:window|is_resizable"},
      {"plugin:window|is_visible"},
      {"plugin:window|toggle_maximize"},
      {"plugin:window|toggle_maximize"},

      {"plugin:opener|open_url", {{"url", "https://example.org/components"}}},
      {"plugin:opener|reveal_item_in_dir", {{"path", png.string()}}},
  };

  Report seen = run(steps);
  // Guards the indexing below, and also catches a report that did not come in time.
  ASSERT_EQ(seen.outcomes.size(), steps.size());
  std::set<std::string> answered;
  std::map<std::string, json> first_value;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const json& outcome = seen.outcomes[i];
    // A resolved call has no `error`, so it compares as an empty text and fails here. For the
    // other steps the outcome is printed, which shows the rejection's text.
    if (step.rejected) {
      EXPECT_EQ(outcome.value("error", ""), *step.rejected) << step.key << " " << describe(outcome);
    } else {
      EXPECT_TRUE(outcome["ok"].get<bool>()) << step.key << " " << describe(outcome);
    }
    answered.insert(step.key);
    // Keeps the first answer when a key occurs more than once, such as `plugin:menu|new`. A
    // rejected step is stored as null.
    first_value.try_emplace(step.key, outcome.value("value", json()));
  }
  // `answered` holds the keys that were called, rejected ones among them: for a key that this
  // platform turns down, its fixed text counts as the answer.
  for (const auto& key : granted_component_keys()) {
    EXPECT_TRUE(answered.count(key)) << key << " is granted but not called here";
  }

  // A few answers that only this program can know.
  EXPECT_EQ(first_value["plugin:app|version"], "1.2.3");
  EXPECT_EQ(first_value["plugin:app|name"], "Components Test");
  EXPECT_EQ(first_value["plugin:app|identifier"], "org.example.components");
  // The size is asked of the picture loaded from the path, which is 3 by 2, and not of the 2 by 2
  // one made from pixels.
  EXPECT_EQ(first_value["plugin:image|size"], (json{{"width", 3}, {"height", 2}}));
  EXPECT_EQ(first_value["plugin:image|rgba"], pixels);
  // The parts give a/b/../c/d, and ".." takes "b" away, which leaves a/c/d.
  EXPECT_EQ(first_value["plugin:path|join"], "a/c/d");
  // In /x/./y//z/.. the dot and the doubled slash vanish, and ".." removes "z".
  EXPECT_EQ(first_value["plugin:path|normalize"], "/x/y");
  // "/tmp", "a" and "../b" give /tmp/a/../b, which is /tmp/b.
  EXPECT_EQ(first_value["plugin:path|resolve"], "/tmp/b");
  EXPECT_EQ(first_value["plugin:path|dirname"], "/a/b");
  // The extension comes without its dot, whereas `basename` is given ".txt" with the dot and
  // strips it from c.txt.
  EXPECT_EQ(first_value["plugin:path|extname"], "txt");
  EXPECT_EQ(first_value["plugin:path|basename"], "c");
  EXPECT_EQ(first_value["plugin:path|is_absolute"], false);
  // Made up of the config folder in the test's home, the identifier from the context and the path
  // that was passed in.
  EXPECT_EQ(first_value["plugin:path|resolve_directory"],
            (s_home->path() / "config/org.example.components/settings.json").string());
  // The steps ask for the text before they change it to "Hi"; in the same way the check mark below
  // is read before it is set.
  EXPECT_EQ(first_value["plugin:menu|text"], "Hello");
  EXPECT_EQ(first_value["plugin:menu|is_checked"], false);
  // The extra braces make a list of one entry, as there is a single window.
  EXPECT_EQ(first_value["plugin:webview|get_all_webviews"],
            (json{{{"label", "main"}, {"windowLabel", "main"}}}));
  EXPECT_EQ(first_value["plugin:window|get_all_windows"], (json{"main"}));
  // Both events of the listener arrived, the emit_to as well.
  ASSERT_EQ(seen.heard.size(), 2u);
  EXPECT_EQ(seen.heard[0]["event"], "ping");
  EXPECT_EQ(seen.heard[0]["payload"], (json{{"n", 1}}));
  EXPECT_EQ(seen.heard[1]["payload"], 2);
  // The event carries the id that `listen` answered with, so a page can tell by it which listener
  // was meant.
  EXPECT_EQ(seen.heard[0]["id"], first_value["plugin:event|listen"]);
  // The desktop opens addresses through another process, so the record can appear after the page
  // has reported.
  EXPECT_TRUE(run_until([] { return !opened().empty(); }));
}

// Compares the component's answers with what GTK itself says about the same window, which is still
// open because the app lives until TearDown.
TEST_F(GtkComponentsTest, WindowAnswersAreGtksOwn) {
  Report seen = run({
      {"plugin:window|title"},
      {"plugin:window|inner_size"},
      {"plugin:window|is_focused"},
      {"plugin:window|scale_factor"},
      {"plugin:window|toggle_maximize"},
      {"wait"},
      {"plugin:window|is_maximized"},
  });
  // The pause counts as a step: the toggle has index 4, the pause 5 and is_maximized 6.
  ASSERT_EQ(seen.outcomes.size(), 7u);
  GtkWindow* window = main_window();
  ASSERT_NE(window, nullptr);
  // GTK measures in logical pixels and the component answers in physical ones. With a scale of 2,
  // the window of 640 by 400 is reported as 1280 by 800.
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(seen.outcomes[0]["value"], gtk_window_get_title(window));
  EXPECT_EQ(seen.outcomes[1]["value"],
            (json{{"width", width * scale}, {"height", height * scale}}));
  // Ties the answer to the size that run() asked for, besides the one GTK gives.
  EXPECT_EQ(seen.outcomes[1]["value"], (json{{"width", 640 * scale}, {"height", 400 * scale}}));
  EXPECT_EQ(seen.outcomes[2]["value"], bool(gtk_window_is_active(window)));
  EXPECT_EQ(seen.outcomes[3]["value"], scale);
  EXPECT_TRUE(seen.outcomes[4]["ok"]);
  // Compared with GTK's state and not with true, because maximizing is up to the window manager
  // and a bare test display may have none. The pause before the question gives it time to act.
  EXPECT_EQ(seen.outcomes[6]["value"], bool(gtk_window_is_maximized(window)));
}

// One listener for `app/changed` on window `main` meets six events. Payload 1 goes to another
// label, 6 to the webview and 3 has another name, so none of them is heard. Payload 2 is meant for
// the webview window `main`, which includes this listener, and 4 goes to everybody. Payload 5 is
// sent after `unlisten`.
TEST_F(GtkComponentsTest, EventsReachOnlyTheirTargetsAndStopAfterUnlisten) {
  Report seen = run({
      {"plugin:event|listen",
       {{"event", "app/changed"},
        {"target", {{"kind", "Window"}, {"label", "main"}}},
        {"handler", "$callback"}},
       "listener"},
      {"plugin:event|emit_to", {{"event", "app/changed"}, {"target", "other"}, {"payload", 1}}},
      {"plugin:event|emit_to",
       {{"event", "app/changed"},
        {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}},
        {"payload", 2}}},
      // A webview is another target than the window of the same label.
      {"plugin:event|emit_to",
       {{"event", "app/changed"},
        {"target", {{"kind", "Webview"}, {"label", "main"}}},
        {"payload", 6}}},
      {"plugin:event|emit", {{"event", "other-event"}, {"payload", 3}}},
      {"plugin:event|emit", {{"event", "app/changed"}, {"payload", 4}}},
      {"wait"},
      {"plugin:event|unlisten", {{"event", "app/changed"}, {"eventId", "$listener"}}},
      {"plugin:event|emit", {{"event", "app/changed"}, {"payload", 5}}},
      {"wait"},
      {"plugin:event|unlisten", {{"event", "app/changed"}, {"eventId", "$listener"}}},
  });
  // The two pauses are among the eleven; index 10 is the second `unlisten`.
  ASSERT_EQ(seen.outcomes.size(), 11u);
  std::vector<json> payloads;
  for (const auto& event : seen.heard) payloads.push_back(event["payload"]);
  // Checks the order as well as the choice. The first pause lets 2 and 4 arrive before the
  // listener is removed, and the second gives 5 the time to show up if it were still delivered.
  EXPECT_EQ(payloads, (std::vector<json>{2, 4}));
  // Removing the same listener twice is an error and not a silent success. The id is 1 because it
  // is the first listener of this app.
  EXPECT_EQ(seen.outcomes[10]["error"], "no listener 1 of `app/changed` is registered");
}

TEST_F(GtkComponentsTest, APageTrayShowsItsMenuAndFollowsItsItems) {
  test_support::TrayBus bus;
  // The tray's menu is read back over the session bus, so without a bus there is nothing to
  // compare; the test is skipped, not failed.
  if (!bus.connected()) GTEST_SKIP() << "needs a session bus";
  // The text, the enabled state and the check mark are changed after the tray was made, so the
  // menu seen on the bus must follow its items and not keep the state it began with.
  Report seen = run({
      {"plugin:menu|new", {{"kind", "Menu"}}, "menu"},
      {"plugin:menu|new",
       {{"kind", "MenuItem"}, {"options", {{"id", "pause"}, {"text", "Pause"}}}},
       "item"},
      {"plugin:menu|new", {{"kind", "Predefined"}, {"options", {{"item", "Separator"}}}}, "line"},
      {"plugin:menu|new", {{"kind", "Check"}, {"options", {{"text", "Pin"}}}}, "check"},
      {"plugin:menu|append",
       {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"items", {"$item[0]", "$line[0]", "$check[0]"}}}},
      {"plugin:tray|new", {{"id", "page"}, {"menu", "$menu[0]"}}},
      {"plugin:menu|set_text", {{"rid", "$item[0]"}, {"kind", "MenuItem"}, {"text", "Resume"}}},
      {"plugin:menu|set_enabled", {{"rid", "$item[0]"}, {"kind", "MenuItem"}, {"enabled", false}}},
      {"plugin:menu|set_checked", {{"rid", "$check[0]"}, {"kind", "Check"}, {"checked", true}}},
  });
  for (const auto& outcome : seen.outcomes) EXPECT_TRUE(outcome["ok"]) << outcome.dump();
  // Asks for the tray items of this process and takes the last one.
  auto names = bus.item_names(getpid());
  ASSERT_FALSE(names.empty());
  auto entries = bus.menu(names.back());
  // Three items were appended, yet two entries come back: the separator is not among them, so
  // index 1 is the check item.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Resume");
  EXPECT_FALSE(entries[0].enabled);
  // The check mark is part of the label here, so setting `checked` shows up as a changed text.
  EXPECT_EQ(entries[1].label, "✓ Pin");
  EXPECT_TRUE(entries[1].enabled);
}

// The GtkMenu items of the pop-up menus that show.
std::vector<std::string> shown_popup_items() {
  std::vector<std::string> labels;
  // Each pop-up menu of GTK sits in a toplevel window of its own, as that window's child, so the
  // menus are found by going through the toplevels. The list has to be freed but the windows in it
  // do not belong to the caller.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* window = toplevels; window; window = window->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    // A menu that is closed keeps its window, hidden, so visibility has to be checked as well as
    // the kind of child. The app's main window is passed over because its child is no menu.
    if (!child || !GTK_IS_MENU(child) || !gtk_widget_get_visible(GTK_WIDGET(window->data)))
      continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* item = items; item; item = item->next)
      labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
    // The children's list is a new one for each menu and is freed here; the items stay with their
    // menu.
    g_list_free(items);
  }
  g_list_free(toplevels);
  return labels;
}

TEST_F(GtkComponentsTest, APopUpMenuShowsInTheWindow) {
  // The last three steps open the same menu: at a proper position, in a window that does not
  // exist, and at a position whose x is a text and whose y is missing.
  Report seen = run({
      {"plugin:menu|new", {{"kind", "Menu"}}, "menu"},
      {"plugin:menu|new", {{"kind", "MenuItem"}, {"options", {{"text", "Rename"}}}}, "item"},
      {"plugin:menu|append", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"items", {"$item[0]"}}}},
      {"plugin:menu|popup",
       {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"at", {{"x", 20}, {"y", 30}}}}},
      {"plugin:menu|popup", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"window", "other"}}},
      {"plugin:menu|popup", {{"rid", "$menu[0]"}, {"kind", "Menu"}, {"at", {{"x", "left"}}}}},
  });
  ASSERT_EQ(seen.outcomes.size(), 6u);
  EXPECT_TRUE(seen.outcomes[3]["ok"]) << seen.outcomes[3].dump();
  EXPECT_EQ(seen.outcomes[4]["error"], "no window has the label `other`");
  EXPECT_EQ(seen.outcomes[5]["error"],
            "invalid args `at` for command `popup`: a position {x, y} in physical pixels is "
            "required");
  // The call can be answered before the menu is on screen, so the menu is waited for.
  EXPECT_TRUE(run_until([] { return !shown_popup_items().empty(); }, std::chrono::seconds(5)));
  // A single "Rename" also shows that the two rejected calls did not bring up a menu of their own.
  EXPECT_EQ(shown_popup_items(), std::vector<std::string>{"Rename"});
}

TEST_F(GtkComponentsTest, MalformedArgumentsAreRejectedWithAClearText) {
  // The first step is meant to succeed: it creates an image as resource 1, which
  // `plugin:menu|items` then passes off as a menu. The runner catches a rejection and goes on, so
  // one page can try the whole list. For the image of 1 by 1 pixel, 1 × 1 × 4 = 4 bytes are
  // needed: three are too few, and four with a value of 300 have the right count but are no bytes.
  const std::vector<Step> steps = {
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, "image"},
      {"plugin:app|register_listener",
       {{"event", 5}, {"handler", 1}},
       "",
       "invalid args `event` for command `register_listener`: a text is required"},
      {"plugin:event|emit",
       {{"event", "no spaces"}},
       "",
       "invalid args `event` for command `emit`: a name of letters, digits and \"-\", \"/\", "
       "\":\" or \"_\" is required"},
      {"plugin:event|listen",
       {1, 2},
       "",
       "invalid args for command `listen`: an object of named arguments is required"},
      {"plugin:event|emit_to",
       {{"event", "x"}, {"target", {{"kind", "Window"}}}},
       "",
       "invalid args `target` for command `emit_to`: {kind: \"Any\" | \"App\"} or {kind: "
       "\"AnyLabel\" | \"Window\" | \"Webview\" | \"WebviewWindow\", label} is required"},
      {"plugin:image|new",
       {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       "",
       "invalid args `rgba` for command `new`: width × height × 4 bytes are required"},
      {"plugin:image|new",
       {{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}},
       "",
       "invalid args `rgba` for command `new`: a list of bytes (0 to 255) is required"},
      {"plugin:image|size", {{"rid", 4000000}}, "", "resource id 4000000 is not an image"},
      {"plugin:image|from_path",
       {{"path", "/nonexistent/icon.png"}},
       "",
       "the image /nonexistent/icon.png cannot be read: No such file or directory"},
      {"plugin:menu|new",
       {{"kind", "Toolbar"}},
       "",
       "invalid args `kind` for command `new`: one of Menu, Submenu, MenuItem, Check, Icon or "
       "Predefined is required"},
      {"plugin:menu|items",
       {{"rid", "$image"}, {"kind", "Menu"}},
       "",
       "resource id 1 is not a menu or menu item"},
      {"plugin:path|join",
       {{"paths", "a/b"}},
       "",
       "invalid args `paths` for command `join`: a list of texts is required"},
      {"plugin:path|extname", {{"path", "/a/b"}}, "", "the path has no extension"},
      {"plugin:path|resolve_directory",
       {{"directory", "attic"}},
       "",
       "invalid args `directory` for command `resolve_directory`: one of audio, cache, config, "
       "data, localData, desktop, document, download, executable, font, home, picture, public, "
       "runtime, template, video, temp, resource, appConfig, appData, appLocalData, appCache or "
       "appLog is required"},
      {"plugin:resources|close",
       {{"rid", -1}},
       "",
       "invalid args `rid` for command `close`: a whole number from 0 to 4294967295 is required"},
      {"plugin:resources|close", {{"rid", 99}}, "", "resource id 99 is not open"},
      {"plugin:tray|set_tooltip",
       {{"rid", "one"}},
       "",
       "invalid args `rid` for command `set_tooltip`: a whole number from 0 to 4294967295 is "
       "required"},
      {"plugin:webview|webview_size", {{"label", "nope"}}, "", "no webview has the label `nope`"},
      {"plugin:window|title",
       {{"label", 3}},
       "",
       "invalid args `label` for command `title`: a text is required"},
      {"plugin:window|monitor_from_point",
       {{"x", "1"}, {"y", 1}},
       "",
       "invalid args `x` for command `monitor_from_point`: a number is required"},
      {"plugin:opener|reveal_item_in_dir",
       {{"path", "relative/file"}},
       "",
       "invalid args `path` for command `reveal_item_in_dir`: an absolute path is required"},
  };
  Report seen = run(steps);
  ASSERT_EQ(seen.outcomes.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // A step without an expected text is there to prepare something for the others.
    if (!steps[i].rejected) continue;
    // A call that was accepted by mistake has no `error` and shows up as "(resolved)" next to its
    // key.
    EXPECT_EQ(seen.outcomes[i].value("error", "(resolved)"), *steps[i].rejected) << steps[i].key;
  }
}

TEST_F(GtkComponentsTest, KeysTheTableDoesNotGrantAreRefused) {
  // Keys that a page must not use, among them the siblings of granted ones: `open_path` is refused
  // although `open_url` is granted, and `set_size` although the size may be read.
  const std::vector<std::string> refused = {
      "plugin:window|close",     "plugin:window|set_size", "plugin:dialog|message",
      "plugin:process|exit",     "plugin:updater|check",   "plugin:updater|download_and_install",
      "plugin:opener|open_path", "plugin:app|exit",
  };
  std::vector<Step> steps;
  // The same argument goes to all of them, whether or not the command takes a label, because the
  // refusal comes before a component looks at its arguments.
  for (const auto& key : refused) steps.push_back({key, {{"label", "main"}}});
  Report seen = run(steps);
  ASSERT_EQ(seen.outcomes.size(), steps.size());
  for (std::size_t i = 0; i < refused.size(); ++i) {
    // The full text is compared, since a call that reached its component and failed there would
    // also be rejected, but with other words.
    EXPECT_EQ(seen.outcomes[i].value("error", "(resolved)"),
              "Command " + refused[i] + " not allowed by ACL");
  }
  EXPECT_NE(main_window(), nullptr);  // the window stays as it was
}

}  // namespace
}  // namespace platform
