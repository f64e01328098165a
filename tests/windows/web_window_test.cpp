// The WebView2 window of the Windows back end against the fake runtime: what
// it asks of the view, and how it answers the page's calls, navigations, new
// windows, requests on the shell's scheme, permissions and downloads.
#include "src/platform/windows/web_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/access_table.h"
#include "src/main/main_window.h"
#include "src/platform/bridge/builder.h"
#include "src/platform/bridge/plugins.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/fake/app.h"
#include "src/platform/windows/app.h"
#include "src/platform/windows/tray.h"
#include "src/platform/windows/wide_text.h"
#include "tests/unit/support/map_assets.h"
#include "tests/windows/support/fake_runtime.h"
#include "tests/windows/support/helpers.h"
#include "tests/windows/support/menus.h"

namespace platform {
namespace {

using test_support::MapAssets;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAreArray;
using testing_windows::fake_runtime_folder;
using testing_windows::FakeRuntime;
using testing_windows::path_text;
using testing_windows::pump_until;
using testing_windows::read_whole;
using testing_windows::TempFolder;
using testing_windows::utf8_path;
using windows::narrow;
using windows::widen;

using namespace std::chrono_literals;

// The address from which the capability table grants engine_token. The tests below change one
// thing about it at a time, such as the host name, the port or the frame, and expect a refusal.
constexpr char kEnginePage[] = "http://127.0.0.1:47821/app/";

// The desktop's handler of web, mail and phone addresses writes down what it
// was asked to open (the prefix is the test run's own), one run per address.
class AddressRecorder {
 public:
  AddressRecorder() : m_file(m_folder.path() / "opened.txt") {
    // The registered command has the form "helper" --helper append "file" "%1". The shell puts the
    // address in place of %1, and the quotes keep paths with spaces and the address whole.
    const std::wstring command = L"\"" + testing_windows::helper({}).program.wstring() +
                                 L"\" --helper append \"" + m_file.wstring() + L"\" \"%1\"";
    for (const wchar_t* scheme : {L"http", L"https", L"mailto", L"tel"}) {
      const std::wstring key = std::wstring(scheme) + L"\\shell\\open\\command";
      wchar_t previous[1024] = L"";
      DWORD size = sizeof previous;
      // Only a command that could be read is kept, as a pair of key and old text, for the
      // destructor to write back.
      if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, previous,
                       &size) == ERROR_SUCCESS)
        m_previous.emplace_back(key, previous);
      // The mere presence of this value marks the key as a URL scheme for the shell. Its data is
      // an empty string, so the size is that of the terminating null alone.
      RegSetKeyValueW(HKEY_CLASSES_ROOT, scheme, L"URL Protocol", REG_SZ, L"", sizeof(wchar_t));
      // The registry counts a string's size in bytes and includes the terminating null, hence the
      // one added before the multiplication.
      RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, command.c_str(),
                      static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
  }
  ~AddressRecorder() {
    for (const auto& [key, value] : m_previous)
      RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  // Every address the handler was started with, once each of its runs has
  // ended (they run at once, so their order is not the order asked).
  std::vector<std::string> all_opened() const {
    // Waiting for the children makes "nothing was opened" checkable too: with no helper running
    // the wait ends at once, and an address opened by mistake has been written down by then. A
    // timeout is recorded as a failure, but the lines so far are still returned.
    EXPECT_TRUE(pump_until([] { return !testing_windows::has_running_child(); }));
    std::vector<std::string> opened;
    std::istringstream lines(read_whole(m_file));
    for (std::string line; std::getline(lines, line);) opened.push_back(line);
    return opened;
  }

 private:
  // Declared before m_file, whose initialiser takes this folder's path; members are initialised in
  // the order of their declaration.
  TempFolder m_folder;
  std::filesystem::path m_file;
  std::vector<std::pair<std::wstring, std::wstring>> m_previous;
};

// One of the user's folders moved elsewhere for the life of the object, as
// the user's shell-folder settings move it.
class KnownFolderOverride {
 public:
  KnownFolderOverride(std::wstring value_name, const std::filesystem::path& folder)
      : m_name(std::move(value_name)) {
    DWORD size = sizeof m_previous;
    // RRF_NOEXPAND keeps variables such as %USERPROFILE% unexpanded in the saved text, so that
    // restoring it does not freeze the folder at its present place. The flag is settled before
    // set() overwrites the value.
    m_had_value = RegGetValueW(HKEY_CURRENT_USER, kKey, m_name.c_str(),
                               RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                               m_previous, &size) == ERROR_SUCCESS;
    set(folder.wstring(), REG_SZ);
  }
  // A saved value goes back as REG_EXPAND_SZ, so that the variables in it are expanded again by
  // its readers. When there was none, the value is deleted, since an empty one would not mean the
  // same as no setting.
  ~KnownFolderOverride() {
    if (m_had_value) {
      set(m_previous, REG_EXPAND_SZ);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, m_name.c_str());
    }
  }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  void set(const std::wstring& value, DWORD type) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, m_name.c_str(), type, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  std::wstring m_name;
  wchar_t m_previous[MAX_PATH] = L"";
  bool m_had_value = false;
};

class WindowsWebWindowTest : public testing::Test {
 protected:
  // The WebView2 loader takes its runtime from this folder instead of an installed one. It is set
  // once for the whole suite, so a test that changes it must put it back, as the last one does.
  static void SetUpTestSuite() {
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", fake_runtime_folder().c_str());
  }

  void SetUp() override { m_app = make_app(); }
  // Members go in reverse order of declaration, which would end fake before the app. Resetting
  // here ends the app and its window while fake is still there.
  void TearDown() override { m_app.reset(); }

  // A new App as the shell's, with the program's capability table. Each test
  // waits for what its own window's view records.
  static std::unique_ptr<WindowsApp> make_app() {
    // The journal can outlast an app. Lines left by an earlier window would satisfy the waits and
    // searches of the next test, so each new app starts with an empty one.
    FakeRuntime::clear_journal_if_loaded();
    AppSpec spec;
    spec.invoke_key = Builder().spec().invoke_key;
    spec.plugins = {url_opener_plugin(), message_dialog_plugin()};
    // The program's own capability table.
    spec.access_check = velmo_quillanthorpe::make_access_check(
        std::make_shared<velmo_quillanthorpe::AccessTable>(velmo_quillanthorpe::build_access_table(
            velmo_quillanthorpe::build_permission_manifests())),
        std::string(SHELL_ORIGIN));
    spec.invoke_handler = [](PendingCommand command) {
      if (command.name() != "engine_token") return false;
      command.resolve(command.caller().frame_url);
      return true;
    };
    AppContext context;
    context.product_name = "Velmo Quillanthorpe";
    context.identifier = "dev.velmo.window-test";
    context.assets = std::make_shared<MapAssets>(
        std::map<std::string, std::string>{{"/index.html", "<!doctype html><title>page</title>"},
                                           {"/assets/app.js", "console.log('app')"},
                                           {"/icon.svg", "<svg/>"}});
    return std::make_unique<WindowsApp>(std::move(spec), std::move(context),
                                        std::vector<std::string>{});
  }

  // The window `main` as the shell opens it, on `url`, loaded.
  std::shared_ptr<WindowsWebWindow> open(const std::string& url = kEnginePage) {
    // The window is made by the shell's own function, so the rules the shell gives its main window
    // for navigation, new windows and downloads are what these tests exercise.
    auto built = velmo_quillanthorpe::build_main_window(*m_app, url, platform::make_system());
    EXPECT_TRUE(built) << (built ? "" : built.error().message);
    auto window = std::dynamic_pointer_cast<WindowsWebWindow>(m_app->get_window("main"));
    // The window is looked up by its label and cast to the concrete type for access to its handle.
    // Null is returned when either fails, so callers assert on the result before using it.
    if (!window) return nullptr;
    fake = FakeRuntime::attach();
    // The page loads later, as the runtime's navigation goes on from the loop.
    EXPECT_TRUE(pump_until([&] { return !fake.lines(L"loaded " + widen(url)).empty(); }));
    return window;
  }

  // A call as the bridge relay posts it, with the origin the document says
  // it has (only "null" is believed).
  static std::wstring call(const std::string& command, int id = 7,
                           const std::string& key = std::string(),
                           const std::string& origin = "http://forged.example") {
    // The address and the origin are both false on purpose, and the payload is itself JSON text
    // inside the JSON message. A key left out is sent as an empty string.
    nlohmann::json message = {{"key", key},
                              {"id", id},
                              {"document", "doc-1"},
                              {"command", command},
                              {"url", "http://forged.example/"},
                              {"origin", origin},
                              {"payload", R"({"json":{}})"}};
    return widen(message.dump());
  }
  // The same message with the key the app expects, so that a refusal comes from the access check
  // and not from the key check.
  std::wstring our_call(const std::string& command,
                        const std::string& origin = "http://forged.example") {
    return call(command, 7, m_app->spec().invoke_key, origin);
  }
  // The outcome the relay was sent for the call with id 7 of document doc-1.
  std::optional<nlohmann::json> answer(std::wstring_view prefix = L"PostWebMessageAsJson ") {
    // Returns the first answer that fits. As our_call always uses id 7, a test that sends several
    // calls has to clear the journal between them or it would read an older outcome.
    for (const auto& line : fake.lines(prefix)) {
      // With exceptions turned off, text that is not JSON gives a discarded value; is_object() is
      // then false and keeps the lookups after it from running.
      auto json = nlohmann::json::parse(narrow(line.substr(prefix.size())), nullptr, false);
      if (json.is_object() && json["id"] == 7 && json["document"] == "doc-1" &&
          json["shellBridgeAnswer"] == m_app->spec().invoke_key)
        return json["outcome"];
    }
    return std::nullopt;
  }

  // The details of the shelldownload events the page was sent, in order.
  std::vector<nlohmann::json> download_notices() const {
    // The script is matched as text: what stands between the fixed start and the fixed end is the
    // JSON detail. A change in how the window writes this call has to be made here as well, or the
    // notices seem to be missing.
    constexpr std::wstring_view kStart =
        L"ExecuteScript window.dispatchEvent(new CustomEvent(\"shelldownload\", {detail: ";
    constexpr std::wstring_view kEnd = L"}));";
    std::vector<nlohmann::json> details;
    for (const auto& line : fake.lines(kStart)) {
      if (!line.ends_with(kEnd)) continue;
      details.push_back(nlohmann::json::parse(
          narrow(line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size())), nullptr,
          false));
    }
    return details;
  }

  std::unique_ptr<WindowsApp> m_app;
  FakeRuntime fake;
};

TEST_F(WindowsWebWindowTest, TheWindowHasItsSizesColourAndPlaceAndTheViewFillsIt) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND handle = window->handle();
  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 1440);  // a screen of 96 DPI: logical units are pixels
  EXPECT_EQ(client.bottom, 900);
  wchar_t title[64];
  GetWindowTextW(handle, title, 64);
  EXPECT_STREQ(title, L"Velmo Quillanthorpe");
  RECT outer{};
  GetWindowRect(handle, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Centred in the work area, so the margins on opposite sides are equal. The tolerance of 1 is
  // for an odd remainder: 465 spare pixels, for example, split into 232 and 233.
  EXPECT_NEAR(outer.left - monitor.rcWork.left, monitor.rcWork.right - outer.right, 1);
  EXPECT_NEAR(outer.top - monitor.rcWork.top, monitor.rcWork.bottom - outer.bottom, 1);
  MINMAXINFO limits{};
  SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The least size is meant for the page, 960 by 600, while Windows limits the outer window, so
  // the frame is added before comparing.
  RECT least{0, 0, 960, 600};
  AdjustWindowRectEx(&least, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, least.right - least.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, least.bottom - least.top);

  // The first number is the alpha: an opaque, nearly black ground that the view has before a page
  // paints.
  EXPECT_THAT(fake.lines(L"put_DefaultBackgroundColor"),
              ElementsAre(L"put_DefaultBackgroundColor 255 5 5 7"));
  EXPECT_THAT(fake.lines(L"Settings"), ElementsAre(L"Settings put_AreDevToolsEnabled 0"));
  EXPECT_THAT(fake.lines(L"put_Bounds"), Contains(L"put_Bounds 0 0 1440 900"));
  // The view follows the window's size.
  SetWindowPos(handle, nullptr, 0, 0, 1200, 800, SWP_NOMOVE | SWP_NOZORDER);
  // The 1200 by 800 just set is the outer size. The client area is smaller by the frame, so it is
  // read back instead of being assumed.
  GetClientRect(handle, &client);
  EXPECT_EQ(fake.lines(L"put_Bounds").back(), L"put_Bounds 0 0 " + std::to_wstring(client.right) +
                                                  L" " + std::to_wstring(client.bottom));
}

TEST_F(WindowsWebWindowTest, EveryDocumentGetsTheBridgeAndThePluginScriptsBeforeThePage) {
  ASSERT_TRUE(open());
  const auto scripts = fake.lines(L"AddScriptToExecuteOnDocumentCreated ");
  // Two scripts for the bridge come first, then one for each plugin, in the order in which
  // make_app() lists them.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_THAT(scripts[0], HasSubstr(L"Object.defineProperty(window, 'shellBridge'"));
  // The key reaches the page through this script. Calls that come back without it are answered as
  // malformed, as the test after this one shows.
  EXPECT_THAT(scripts[0], HasSubstr(widen(m_app->spec().invoke_key)));
  EXPECT_THAT(scripts[1], HasSubstr(L"window.chrome.webview"));
  EXPECT_THAT(scripts[2], HasSubstr(L"plugin:opener|open_url"));
  EXPECT_THAT(scripts[3], HasSubstr(L"plugin:dialog|message"));
  // All of them, and the scheme's filter, come before the first navigation.
  const std::wstring journal = fake.journal();
  // The last script is compared with the first navigation, which covers all four: a script added
  // after the page has begun to load would miss that document.
  EXPECT_LT(journal.rfind(L"AddScriptToExecuteOnDocumentCreated"),
            journal.find(L"Navigate " + widen(kEnginePage)));
  EXPECT_LT(journal.find(L"AddWebResourceRequestedFilter http://vqapp.localhost/* 0"),
            journal.find(L"Navigate "));
}

TEST_F(WindowsWebWindowTest, PageCallsAreCheckedAgainstTheCapabilityTableByTheirRealCaller) {
  ASSERT_TRUE(open());
  struct Case {
    const char* name;
    std::wstring message;
    bool from_frame;
    nlohmann::json outcome;
  } cases[] = {
      {"a granted command from the engine's page, answered with the channel's address",
       our_call("engine_token"),
       false,
       {{"ok", true}, {"value", kEnginePage}}},
      {"a command the table does not grant",
       our_call("plugin:dialog|message"),
       false,
       {{"ok", false}, {"error", "Command plugin:dialog|message not allowed by ACL"}}},
      {"a granted command from a subframe of the same page",
       our_call("engine_token"),
       true,
       {{"ok", false}, {"error", "Command engine_token not allowed by ACL"}}},
      {"a call without the invoke key",
       call("engine_token", 7, "wrong key"),
       false,
       {{"ok", false}, {"error", "malformed bridge call"}}},
  };
  for (const auto& c : cases) {
    // All four cases use id 7, so an answer from the case before would be found first.
    fake.clear_journal();
    if (c.from_frame) {
      fake.post_frame_message(widen(kEnginePage).c_str(), c.message.c_str());
    } else {
      fake.post_message(c.message.c_str());
    }
    // Answers to a subframe are journalled under a prefix of their own. Choosing the prefix by the
    // sender also checks that the reply went to the frame that asked and not to the main document.
    const auto outcome =
        answer(c.from_frame ? L"frame PostWebMessageAsJson " : L"PostWebMessageAsJson ");
    ASSERT_TRUE(outcome) << c.name << "\n" << narrow(fake.journal());
    EXPECT_EQ(*outcome, c.outcome) << c.name;
  }
}

// A document whose own origin is opaque (a sandboxed page keeps the engine's
// address it came from) and every subframe are refused each command the
// program's table grants to the engine's page.
TEST_F(WindowsWebWindowTest, AnOpaqueDocumentAndASubframeAreRefusedEveryCommand) {
  ASSERT_TRUE(open());
  const auto table =
      velmo_quillanthorpe::build_access_table(velmo_quillanthorpe::build_permission_manifests());
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_FALSE(table.allowed.empty());
  const std::wstring page = widen(kEnginePage);
  for (const auto& [command, grants] : table.allowed) {
    const nlohmann::json refused = {{"ok", false},
                                    {"error", "Command " + command + " not allowed by ACL"}};
    fake.clear_journal();
    // The call has the right key and comes from the engine's address, so the opaque origin "null"
    // is all that can cause the refusal.
    fake.post_message(our_call(command, "null").c_str());
    EXPECT_EQ(answer(), refused) << command << " from an opaque document";
    fake.clear_journal();
    // Here even the claimed origin is the engine's real one; being a subframe is enough to be
    // refused.
    fake.post_frame_message(page.c_str(), our_call(command, "http://127.0.0.1:47821").c_str());
    EXPECT_EQ(answer(L"frame PostWebMessageAsJson "), refused) << command << " from a subframe";
  }
}

TEST_F(WindowsWebWindowTest, APageOfAnotherOriginIsRefusedEveryCommand) {
  // An origin is scheme, host and port together. The first address differs from the engine's page
  // only in the host name, though it may reach the same machine, and the second only in the port.
  for (const std::string url : {"http://localhost:47821/app/", "http://127.0.0.1:47822/app/"}) {
    SCOPED_TRACE(url);
    // A window without the main window's rule may go anywhere; it is the
    // table that keeps the page out.
    WindowOptions options;
    // The same label as the real main window, so that the page's origin is the only difference
    // from a call that would be granted.
    options.label = "main";
    options.url = url;
    auto made = m_app->create_window(options);
    ASSERT_TRUE(made) << made.error().message;
    fake = FakeRuntime::attach();
    ASSERT_TRUE(pump_until([&] { return !fake.lines(L"loaded " + widen(url)).empty(); }));
    fake.post_message(our_call("engine_token").c_str());
    EXPECT_EQ(answer(), (nlohmann::json{{"ok", false},
                                        {"error", "Command engine_token not allowed by ACL"}}));
    made->reset();
    // The label "main" is used again for the second address, and make_app() empties the journal.
    // Without that, answer() would find the first page's refusal, and the second address would go
    // unchecked.
    m_app = make_app();
  }
}

TEST_F(WindowsWebWindowTest, TheShellsSchemeServesTheEmbeddedFilesWithTheirTypes) {
  ASSERT_TRUE(open());
  struct Case {
    const char* uri;
    int status;
    const char* type;
    const char* body;
  } cases[] = {
      {"http://vqapp.localhost/assets/app.js?v=2", 200, "text/javascript", "console.log('app')"},
      {"http://vqapp.localhost/icon.svg", 200, "image/svg+xml", "<svg/>"},
      {"http://vqapp.localhost/", 200, "text/html", "<!doctype html><title>page</title>"},
      // A route of the page, or any name that is no file, is answered with the page.
      {"http://vqapp.localhost/board/x#top", 200, "text/html",
       "<!doctype html><title>page</title>"},
      {"http://vqapp.localhost/assets/missing.js", 200, "text/html",
       "<!doctype html><title>page</title>"},
      // Addresses elsewhere are not the shell's to answer.
      {"http://127.0.0.1:47821/app/", 0, "", ""},
      {"http://vqapp.localhost.evil.example/", 0, "", ""},
  };
  for (const auto& c : cases) {
    // The starting value of -1 is none of the expected ones, so a request that leaves the status
    // untouched fails the comparison.
    int status = -1;
    wchar_t type[64] = L"";
    unsigned char body[256] = {};
    const int size = fake.request(widen(c.uri).c_str(), &status, type, 64, body, sizeof body);
    EXPECT_EQ(status, c.status) << c.uri;
    // Status 0 stands for a request the shell did not answer, so there is no type or body to
    // compare. The last address merely begins with the shell's host name and must not be taken for
    // it.
    if (c.status == 0) continue;
    EXPECT_EQ(narrow(type), c.type) << c.uri;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), static_cast<std::size_t>(size)), c.body)
        << c.uri;
  }
}

TEST_F(WindowsWebWindowTest, WithoutThePageTheSchemeAnswersAnUnknownNameWith500) {
  // The fixture's app is ended first, because the one made next has its own files and opens its
  // own window "main".
  m_app.reset();
  AppContext context;
  context.identifier = "dev.velmo.window-test";
  // There is no /index.html here, so the usual fallback to the page has nothing to serve: a.js is
  // still found, with its one byte, and an unknown name gives status 500 with an empty body.
  context.assets = std::make_shared<MapAssets>(std::map<std::string, std::string>{{"/a.js", "a"}});
  m_app = std::make_unique<WindowsApp>(AppSpec{}, std::move(context), std::vector<std::string>{});
  WindowOptions options;
  options.label = "main";
  options.url = kEnginePage;
  ASSERT_TRUE(m_app->create_window(options));
  fake = FakeRuntime::attach();
  int status = -1;
  wchar_t type[64] = L"";
  unsigned char body[16] = {};
  EXPECT_EQ(fake.request(L"http://vqapp.localhost/a.js", &status, type, 64, body, 16), 1);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(fake.request(L"http://vqapp.localhost/missing", &status, type, 64, body, 16), 0);
  EXPECT_EQ(status, 500);
}

// Only what the user started goes to the opener: a script's move to an
// outside address (location.href, a meta refresh) is cancelled and opens
// nothing.
TEST_F(WindowsWebWindowTest, NavigationsFollowTheMainWindowsRule) {
  // Made before the window, so that the helper is already the registered handler when the first
  // address is handed to the desktop.
  AddressRecorder opener;
  ASSERT_TRUE(open());
  constexpr int kUser = 1;
  constexpr int kScript = 0;
  // The two results are separate: cancelled says whether the view was kept from going there, and
  // opened names the address handed to the desktop, or is null for none. A file address started by
  // the user, for instance, is cancelled and still opens nothing.
  struct Case {
    const char* uri;
    bool frame;
    int user;
    bool cancelled;
    const char* opened;
  } cases[] = {
      {"http://127.0.0.1:47821/app/#/board/x", false, kUser, false, nullptr},
      {"http://127.0.0.1:47821/app/#/health", false, kScript, false, nullptr},
      {"blob:http://127.0.0.1:47821/5c1e0f9a-2d4b-4c55-9e0e-1b2a3c4d5e6f", false, kUser, false,
       nullptr},
      {"file:///C:/windows/win.ini", false, kUser, true, nullptr},
      {"https://example.com/scripted", false, kScript, true, nullptr},
      {"http://localhost:47821/app/", false, kUser, true, "http://localhost:47821/app/"},
      {"mailto:someone@example.com", false, kScript, true, nullptr},
      {"https://example.com/docs", false, kUser, true, "https://example.com/docs"},
      {"mailto:someone@example.com", false, kUser, true, "mailto:someone@example.com"},
      {"about:blank", true, kUser, true, nullptr},
      {"https://evil.example/refresh", true, kScript, true, nullptr},
      {"https://evil.example/frame", true, kUser, true, "https://evil.example/frame"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(fake.navigate(widen(c.uri).c_str(), c.frame, c.user), c.cancelled) << c.uri;
    if (c.opened) expected.push_back(c.opened);
  }
  // Four rows name an address, and exactly those four must have been opened. They are compared
  // without order because each is written by a process of its own.
  EXPECT_THAT(opener.all_opened(), UnorderedElementsAreArray(expected));
}

TEST_F(WindowsWebWindowTest, NoNewWindowIsOpenedAndOnlyTheUsersOutsideAddressesGoToTheOpener) {
  AddressRecorder opener;
  ASSERT_TRUE(open());
  // window.open from a script alone is taken over, and opens nothing.
  EXPECT_TRUE(fake.new_window(L"https://example.com/popup", 0));
  // Started by the user and yet not passed on: the engine's own address and a file address are
  // taken over and go nowhere.
  for (const wchar_t* uri : {L"http://127.0.0.1:47821/app/#/health", L"file:///C:/x.txt"})
    EXPECT_TRUE(fake.new_window(uri, 1)) << narrow(uri);
  EXPECT_TRUE(fake.new_window(L"https://example.com/a", 1));
  // The list covers the whole test, so this single entry also proves that the three requests
  // before it opened nothing.
  EXPECT_THAT(opener.all_opened(), ElementsAre("https://example.com/a"));
}

TEST_F(WindowsWebWindowTest, EveryPermissionIsRefused) {
  ASSERT_TRUE(open());
  // The request names the engine's own page, so the refusal cannot be put down to a foreign
  // origin.
  for (int kind :
       {windows::kPermissionMicrophone, windows::kPermissionCamera, windows::kPermissionGeolocation,
        windows::kPermissionNotifications, windows::kPermissionClipboardRead})
    EXPECT_EQ(fake.permission(kind, widen(kEnginePage).c_str()), windows::kPermissionDeny) << kind;
}

// Each save lands in the Downloads folder under the name the runtime offers
// (its path of choice dropped, and control characters taken out), never over
// a file there; the runtime's own list stays shut, and once the file is
// written or has failed the page hears which, by its shelldownload event.
TEST_F(WindowsWebWindowTest, DownloadsLandInTheDownloadsFolderAndThePageHearsWhere) {
  ASSERT_TRUE(open());
  const auto folder = m_app->user_folder(UserFolder::Download);
  ASSERT_TRUE(folder);
  // The files go into the user's actual Downloads folder, so a unique stem keeps them apart from
  // what is already there. The accent takes the names through the UTF-8 and UTF-16 conversions.
  const std::string stem = testing_windows::unique_name("activité");
  // This file occupies the name that the second case asks for, so that save has to move on to
  // "-taken (2).csv".
  std::ofstream(*folder / utf8_path(stem + "-taken.csv")) << "kept";
  struct Case {
    std::string offered;
    int interrupt_reason;
    std::string file;  // where it lands, in the Downloads folder
    nlohmann::json detail;
  } cases[] = {
      {stem + ".csv", windows::kInterruptNone, stem + ".csv", {{"file", stem + ".csv"}}},
      {stem + "-taken.csv",
       windows::kInterruptNone,
       stem + "-taken (2).csv",
       {{"file", stem + "-taken (2).csv"}}},
      {stem + "-line\nfeed.csv",
       windows::kInterruptNone,
       stem + "-linefeed.csv",
       {{"file", stem + "-linefeed.csv"}}},
      {stem + "-full.csv",
       windows::kInterruptFileNoSpace,
       stem + "-full.csv",
       {{"error", "There is not enough room on the disk"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    fake.clear_journal();
    wchar_t chosen[MAX_PATH] = L"";
    const std::wstring offered = L"C:\\elsewhere\\" + widen(c.offered);
    // The result 0 means that the download was let through; the test after this one gets 1 for a
    // cancelled save. The folder C:\elsewhere stands for the runtime's choice of place, and only
    // the name after it may survive.
    ASSERT_EQ(fake.download(offered.c_str(), chosen, MAX_PATH), 0);
    EXPECT_EQ(std::filesystem::path(chosen), *folder / utf8_path(c.file));
    EXPECT_THAT(fake.lines(L"download Handled"), ElementsAre(L"download Handled 1"));
    // Nothing is said before the download has ended.
    EXPECT_TRUE(fake.lines(L"ExecuteScript ").empty());
    // The fake runtime leaves the writing to the test. No file is made for the case that runs out
    // of room, which is why the clean-up below lists four names and leaves "-full.csv" out.
    if (c.interrupt_reason == windows::kInterruptNone) std::ofstream(chosen) << "saved";
    ASSERT_EQ(fake.end_download(c.interrupt_reason), 1);
    nlohmann::json detail = c.detail;
    // The page gets the name as it was offered, next to the file as saved: for the third case,
    // name still holds the line break while file and path have "-linefeed.csv". A failed save has
    // an error and neither file nor path.
    detail["name"] = c.offered;
    if (detail.contains("file")) detail["path"] = path_text(*folder / utf8_path(c.file));
    // ElementsAre with one element also rules out a second notice for the same download.
    EXPECT_THAT(download_notices(), ElementsAre(detail));
  }
  for (const char* left : {".csv", "-taken.csv", "-taken (2).csv", "-linefeed.csv"})
    std::filesystem::remove(*folder / utf8_path(stem + left));
}

// A Downloads folder that cannot be used refuses the save, and the page hears why.
TEST_F(WindowsWebWindowTest, ASaveThatCannotBePlacedIsCancelledAndThePageHearsWhy) {
  ASSERT_TRUE(open());
  // Declared before the override, so it is destroyed after it: the registry is put back before the
  // folder it points to is removed.
  TempFolder temp;
  const auto not_a_folder = temp.path() / "not-a-folder";
  std::ofstream(not_a_folder) << "a file";
  // The shell names this value by the id of the Downloads folder. The assertion below confirms
  // that the app sees the moved folder, without which the rest would test the user's own one.
  KnownFolderOverride downloads(L"{374DE290-123F-4565-9164-39C4925E467B}", not_a_folder);
  ASSERT_EQ(m_app->user_folder(UserFolder::Download), not_a_folder);
  wchar_t chosen[MAX_PATH] = L"";
  EXPECT_EQ(fake.download(L"C:\\elsewhere\\export.csv", chosen, MAX_PATH), 1);
  // The result is 0 where a save that went ahead gave 1: after the cancellation nothing is left
  // waiting for the end of the download, so the page gets the one notice and no second.
  EXPECT_EQ(fake.end_download(windows::kInterruptNone), 0);
  EXPECT_THAT(
      download_notices(),
      ElementsAre(nlohmann::json{
          {"name", "export.csv"},
          {"error", "The download folder " + path_text(not_a_folder) + " cannot be used"}}));
}

TEST_F(WindowsWebWindowTest, TheDeveloperToolsAreOffUntilThePageTogglesThem) {
  auto window = open();
  ASSERT_TRUE(window);
  EXPECT_THAT(fake.lines(L"Settings"), ElementsAre(L"Settings put_AreDevToolsEnabled 0"));
  EXPECT_TRUE(fake.lines(L"OpenDevToolsWindow").empty());
  ASSERT_TRUE(window->toggle_devtools());
  // The tools stay disabled in the view's settings until they are asked for, so toggling has to
  // switch the setting on as well as open the window.
  EXPECT_EQ(fake.lines(L"Settings").back(), L"Settings put_AreDevToolsEnabled 1");
  EXPECT_EQ(fake.lines(L"OpenDevToolsWindow").size(), 1u);
}

TEST_F(WindowsWebWindowTest, APopUpMenuOpensAtThePlaceAskedAndAnswersTheChosenItem) {
  auto window = open();
  ASSERT_TRUE(window);
  // Menus are made by the tray service, so it has to be in place before the first item is created.
  m_app->set_trays(windows::make_tray_service());
  auto show = m_app->create_menu_item({"show", "Show", Enabled::Yes});
  auto hidden = m_app->create_menu_item({"hidden", "Hidden", Enabled::No});
  auto quit = m_app->create_menu_item({"quit", "Quit", Enabled::Yes});
  ASSERT_TRUE(show && hidden && quit);
  auto menu = m_app->create_menu({*show, *hidden, *quit});
  ASSERT_TRUE(menu);
  std::vector<std::string> chosen;
  const auto entries = testing_windows::type_into_menu(
      [&] {
        ASSERT_TRUE(window->popup_menu(
            *menu, [&](App&, const MenuEvent& event) { chosen.push_back(event.id); },
            PhysicalPosition{20, 30}));
        // The call is answered before the menu opens from the loop.
        EXPECT_TRUE(chosen.empty());
        // popup_menu only queues the menu, so this loop has to run for it to open. The wait ends
        // once an item is chosen; its limit of 10 seconds keeps a menu that never answers from
        // hanging the test.
        pump_until([&] { return !chosen.empty(); }, 10s);
      },
      {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  // The brackets mark the grayed entry. The three presses of the down key stop on Show, Hidden and
  // Quit in turn, so a disabled item still takes one press.
  EXPECT_THAT(entries, ElementsAre(L"Show", L"[Hidden]", L"Quit"));
  EXPECT_THAT(chosen, ElementsAre("quit"));

  // A menu of another back end has no native menu to open, so it must be turned down as invalid
  // input.
  auto foreign = std::make_shared<FakeMenu>(std::vector<std::shared_ptr<MenuItem>>{});
  const auto refused = window->popup_menu(foreign, nullptr, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, Error::Code::InvalidInput);
}

// A box that a worker asks for window `main` belongs to it: owned by it and
// modal to it, while the main thread's loop goes on (a task queued meanwhile
// runs); and bringing the dialogs forward raises it over another window. Seen
// from a thread of its own, which pumps its messages while it waits, since
// activation sends messages between threads.
TEST_F(WindowsWebWindowTest, ABoxOfWindowMainIsModalToItAndComesForward) {
  auto window = open();
  ASSERT_TRUE(window);
  // The title is unique because the observer finds the box by class and title alone; a box left by
  // another test must not match.
  const std::wstring title = widen(testing_windows::unique_name("Velmo Quillanthorpe"));
  std::atomic<bool> answered{false};
  // Not atomic, but ordered all the same: the worker writes it before it sets answered, and the
  // test reads it only after it has seen answered become true.
  DialogAnswer answer = DialogAnswer::Cancel;
  m_app->spawn([&] {
    MessageDialog box{narrow(title), "The engine did not start.", MessageKind::Error, "", "",
                      "main"};
    answer = m_app->show_message(box);
    answered = true;
  });

  // The observer thread writes these four, and the test reads them only after joining it, so they
  // need no locking. Their starting values make the checks fail if the observer gives up early.
  HWND owner = nullptr;
  BOOL main_enabled = TRUE;
  bool task_ran = false;
  bool other_in_front = false;
  bool came_forward = false;
  std::thread observer([&] {
    HWND box = nullptr;
    // "#32770" is the window class that Windows gives its dialogs, message boxes included.
    pump_until([&] { return (box = FindWindowW(L"#32770", title.c_str())) != nullptr; });
    if (!box) return;
    owner = GetWindow(box, GW_OWNER);
    main_enabled = IsWindowEnabled(window->handle());
    std::atomic<bool> ran{false};
    // The flag lives on the observer's stack, so the observer waits for the queued task before
    // going on. The task can run only if the main thread still handles its queue while the box is
    // open.
    m_app->run_on_main_thread([&] { ran = true; });
    task_ran = pump_until([&] { return ran.load(); });
    // Another window takes the front...
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    other_in_front = pump_until([&] { return GetForegroundWindow() == other; });
    // ...and bringing the dialogs forward gives it back.
    std::thread bring([&] { m_app->bring_dialogs_forward(); });
    came_forward = pump_until([&] { return GetForegroundWindow() == box; });
    bring.join();
    // Only the thread that created a window may destroy it, so this has to happen here and not
    // after the join.
    DestroyWindow(other);
    // Presses OK. It comes last since every check above needs the box open, and it is what lets
    // show_message return in the worker.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  // The main thread pumps here for the whole scene: this loop runs the queued task and handles the
  // messages of the window that owns the box.
  EXPECT_TRUE(pump_until([&] { return answered.load(); }));
  observer.join();
  EXPECT_EQ(answer, DialogAnswer::Ok);
  EXPECT_EQ(owner, window->handle());
  EXPECT_FALSE(main_enabled);
  EXPECT_TRUE(task_ran) << "the main thread's loop stood still while the box was open";
  // A precondition for the next check: if the other window never had the front, the box being
  // there would prove nothing.
  ASSERT_TRUE(other_in_front);
  EXPECT_TRUE(came_forward);
  // The box disables its owner while it is open; left that way, the main window would take no more
  // input.
  EXPECT_TRUE(IsWindowEnabled(window->handle()));
}

// A box for no window, or for one that is not open, stands on its own.
TEST_F(WindowsWebWindowTest, ABoxOfNoOpenWindowHasNoOwner) {
  ASSERT_TRUE(open());
  for (const char* parent : {"", "settings"}) {
    const std::wstring title = widen(testing_windows::unique_name("Velmo Quillanthorpe"));
    // A value that is neither null nor a real window. If the observer never finds the box, the
    // final comparison with null fails instead of passing by accident.
    HWND owner = reinterpret_cast<HWND>(1);
    std::thread observer([&] {
      HWND box = nullptr;
      pump_until([&] { return (box = FindWindowW(L"#32770", title.c_str())) != nullptr; });
      if (!box) return;
      owner = GetWindow(box, GW_OWNER);
      // Here show_message is called on the main thread and blocks it until the box is answered, so
      // the answer has to come from the observer.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MessageDialog box{narrow(title), "A box.", MessageKind::Info, "", "", parent};
    EXPECT_EQ(m_app->show_message(box), DialogAnswer::Ok) << parent;
    observer.join();
    EXPECT_EQ(owner, nullptr) << parent;
  }
}

TEST_F(WindowsWebWindowTest, TheShellCallsThePageBackThroughItsScript) {
  auto window = open();
  ASSERT_TRUE(window);
  window->deliver_to_page(42, {{"event", "tray"}});
  const auto scripts = fake.lines(L"ExecuteScript ");
  // Opening the window runs no script in the page by this route, so the one line found belongs to
  // the delivery.
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_THAT(scripts[0], HasSubstr(L"\"shellBridgeCallback\""));
  EXPECT_THAT(scripts[0], HasSubstr(L"\"id\":42"));
}

TEST_F(WindowsWebWindowTest, AMinimisedWindowComesBackShownAndFocused) {
  auto window = open();
  ASSERT_TRUE(window);
  ShowWindow(window->handle(), SW_MINIMIZE);
  // Makes sure that the window really was minimised, as otherwise the check at the end would hold
  // without any work done.
  ASSERT_TRUE(IsIconic(window->handle()));
  ASSERT_TRUE(window->unminimize());
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->set_focus());
  EXPECT_FALSE(IsIconic(window->handle()));
  EXPECT_TRUE(IsWindowVisible(window->handle()));
}

TEST_F(WindowsWebWindowTest, ClosingTheLastWindowClosesItsViewAndEndsTheLoop) {
  auto window = open();
  ASSERT_TRUE(window);
  // SendMessageW returns only after the window has handled the close, so the results can be
  // checked without pumping. The shared pointer keeps the object itself usable: it reports that it
  // is no longer alive, and show() fails instead of acting on a destroyed handle.
  SendMessageW(window->handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(window->alive());
  EXPECT_THAT(fake.lines(L"Close"), ElementsAre(L"Close"));
  EXPECT_TRUE(m_app->exit_requested());
  EXPECT_FALSE(window->show());
}

TEST_F(WindowsWebWindowTest, AViewThatCannotBeMadeFailsTheWindowWithTheRuntimesCode) {
  // This switch makes the fake runtime fail when the view's controller is made, a step at which
  // the window may already exist.
  SetEnvironmentVariableW(L"FAKE_WEBVIEW2_FAIL", L"controller");
  WindowOptions options;
  options.label = "main";
  options.url = kEnginePage;
  auto made = m_app->create_window(options);
  // Cleared before the assertions, because an early return would leave every later window in this
  // process failing.
  SetEnvironmentVariableW(L"FAKE_WEBVIEW2_FAIL", nullptr);
  ASSERT_FALSE(made);
  EXPECT_THAT(made.error().message, HasSubstr("the window's web view failed"));
  EXPECT_THAT(made.error().message, HasSubstr("(0x80004005)"));
  // Nothing half made may stay registered, or the label would lead callers to a window without a
  // view.
  EXPECT_FALSE(m_app->get_window("main"));
}

TEST_F(WindowsWebWindowTest, WithoutARuntimeNoWindowIsMade) {
  TempFolder empty;
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", empty.path().c_str());
  WindowOptions options;
  options.label = "main";
  options.title = "no runtime";
  options.url = kEnginePage;
  auto made = m_app->create_window(options);
  // SetUpTestSuite() sets this only once, so the folder is put back before any assertion can leave
  // the test.
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", fake_runtime_folder().c_str());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, Error::Code::NotFound);
  // The code in brackets is the HRESULT form of Windows error 2, file not found, which fits a
  // folder with no runtime in it.
  EXPECT_THAT(
      made.error().message,
      testing::StartsWith("the Microsoft Edge WebView2 runtime is not installed (0x80070002)"));
  // The window is looked for by its own title, which no other test uses, to show that the failure
  // left no empty frame on the screen.
  EXPECT_FALSE(FindWindowW(L"VelmoQuillanthorpe.Window", L"no runtime"));
}

}  // namespace
}  // namespace platform
