/*
 * Opens real WebKitGTK windows on small test pages and checks what the bridge between page and
 * shell answers, refuses and reports. A page does its work in script and then invokes `report`;
 * the fixture's handler stores that call with the caller's address and origin, and the test runs
 * the GTK loop until enough calls are stored, then compares the copies. The access check logs the
 * commands it is asked about, so a test can also tell what a page tried. The desktop home and the
 * opened-address file are shared by the whole suite, while the app and its lists are new for each
 * test. Environment variables belong to the whole process, so the tests that set one also unset
 * it.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "gtk/support/desktop_home.h"
#include "gtk/support/dialog_answerer.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/page_server.h"
#include "gtk/support/url_recorder.h"
#include "gtk/support/x_windows.h"
#include "src/platform/bridge/builder.h"
#include "src/platform/bridge/plugins.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/gtk/app.h"
#include "src/platform/gtk/painting.h"
#include "src/platform/gtk/web_window.h"
#include "unit/support/map_assets.h"

// Last: the X headers define names (None) that GoogleTest uses.
#include <gdk/gdkx.h>

namespace platform {
namespace {

using test_support::answer_dialogs;
using test_support::MapAssets;
using test_support::PageServer;
using test_support::run_until;
using test_support::SeenDialog;

// One `report` call, copied out of the pending command so that the test can look at it after the
// command has been resolved.
struct SeenCall {
  std::string command;
  std::string frame_url;
  nlohmann::json args;
  std::string frame_origin;
};

// The page's way of telling the test what it saw.
constexpr const char* kReport = R"js(
  function report(args) { return window.shellBridge.invoke('report', args); }
)js";

// The script goes last in the body so that the elements it looks up already exist, and `report` is
// defined in the same script element ahead of it. Neither argument may contain a closing script
// tag of its own inside script text, since the HTML parser would end the script there.
std::string page(const std::string& body, const std::string& script) {
  return "<!doctype html><html><head><title>t</title></head><body>" + body + "<script>" + kReport +
         script + "</script></body></html>";
}

// Holds one app with two plugins, an access check and a handler that write to shared lists, and
// the helpers that open window `main` and read those lists.
class GtkBridgeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The desktop's default handler for web addresses is a script that writes
    // down what it was asked to open.
    s_home = std::make_unique<test_support::DesktopHome>();
    // This comes before gtk_init_check because GLib looks up the user's folders once and keeps
    // them; a home put in place later could be missed.
    s_home->use_in_this_process();
    s_opened = test_support::install_url_recorder(s_home->path());
    // gtk_init_check reports a missing display as FALSE, where gtk_init would end the process, so
    // the suite can fail with a readable text.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  // WebKit's processes end before the folder they write to goes.
  static void TearDownTestSuite() { s_home.reset(); }

  void SetUp() override {
    AppSpec spec;
    spec.invoke_key = make_invoke_key_for_test();
    spec.plugins = {url_opener_plugin(), message_dialog_plugin()};
    // The request is logged before the decision, so refused commands are in the log too. An entry
    // is the command, a space and the frame's address, which lets a test match on the start of the
    // entry. `refused` is the one name turned down here; the rest get the grant below, including
    // names that no handler knows.
    spec.access_check = [this](const AccessRequest& request) -> Result<AccessGrant> {
      std::lock_guard lock(m_mutex);
      m_access.push_back(request.command + " " + request.caller.frame_url);
      if (request.command == "refused") {
        return fail(Error::Code::Refused, "Command refused not allowed by ACL");
      }
      AccessGrant grant;
      grant.scope_allow = nlohmann::json::array({{{"url", "https://*"}}, {{"url", "http://*"}}});
      return grant;
    };
    // Returning true means the command was taken and answered; false leaves it to the bridge,
    // which rejects the page's promise with a "not found" text. The arguments are a variant of
    // JSON or raw bytes, and std::get throws on the wrong kind, so `echo` and `report` must be
    // called with JSON.
    spec.invoke_handler = [this](PendingCommand command) {
      if (command.name() == "echo") {
        command.resolve(std::get<nlohmann::json>(command.args()));
        return true;
      }
      if (command.name() == "byte_count") {
        // get_if gives null when the page's arguments came as JSON, and the page then hears "not
        // bytes" instead of a number. That is how the test tells a typed array that stayed binary
        // from one turned into JSON.
        const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&command.args());
        command.resolve(bytes ? nlohmann::json(bytes->size()) : nlohmann::json("not bytes"));
        return true;
      }
      if (command.name() != "report") return false;
      {
        // The inner block releases the mutex before resolve is called, so code that runs as part
        // of the answer cannot meet a lock this thread still holds.
        std::lock_guard lock(m_mutex);
        m_calls.push_back({command.name(), command.caller().frame_url,
                           std::get<nlohmann::json>(command.args()),
                           command.caller().frame_origin});
      }
      // The answer matters although it is null: the saving pages start their next download only
      // after the promise of `report` is fulfilled.
      command.resolve(nullptr);
      return true;
    };
    AppContext context;
    context.product_name = "Bridge Test";
    // The third file has a percent sign in its own name. The page asks for a%2541.txt; decoding
    // once gives a%41.txt, which is in the map, while decoding twice would give aA.txt, which is
    // not.
    context.assets = std::make_shared<MapAssets>(
        std::map<std::string, std::string>{{"/index.html", page("", R"js(
           function text(path) { return fetch(path).then(function (r) { return r.text(); }); }
           Promise.all([text('/assets/data.txt'), text('/assets/a%2541.txt')]).then(function (t) {
             report({text: t[0], escaped: t[1], href: location.href});
           });
         )js")},
                                           {"/assets/data.txt", "embedded data"},
                                           {"/assets/a%41.txt", "decoded once"}});
    // The spec's callbacks capture the fixture, so the app must end before the fixture's lists do;
    // TearDown sees to that.
    m_app = std::make_unique<GtkApp>(std::move(spec), std::move(context),
                                     std::vector<std::string>{}, nullptr);
  }

  // The app goes first, then the loop runs on. The condition is constantly false, so run_until is
  // used here as a pause of 300 ms that still handles events.
  void TearDown() override {
    m_app.reset();
    // WebKit finishes closing a view's page asynchronously.
    run_until([] { return false; }, std::chrono::milliseconds(300));
  }

  // Opens window `main`; without a policy the options carry an empty function. The ASSERT returns
  // from this helper alone, so after a failure the calling test goes on and its wait for calls
  // runs out.
  void open(const std::string& url,
            std::function<NavigationVerdict(const NavigationRequest&)> policy = nullptr) {
    WindowOptions options;
    options.navigation_policy = std::move(policy);
    options.label = "main";
    options.title = "Bridge Test";
    options.url = url;
    options.inner_size = {640, 400};
    ASSERT_TRUE(m_app->create_window(options));
  }

  // Gives a copy made under the lock, so a test can loop over it while further calls are being
  // added.
  std::vector<SeenCall> calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  std::vector<std::string> access_log() {
    std::lock_guard lock(m_mutex);
    return m_access;
  }
  // Waits for at least `count` calls, so a surplus one does not show here; a test that cares
  // compares the size itself. The lock is taken anew for each look and is free while the loop
  // runs, otherwise the handler could not add the call being waited for.
  bool wait_for_calls(std::size_t count) {
    return run_until([&] { return calls().size() >= count; });
  }
  // A file that does not exist yet reads as an empty text, which lets a test poll this until the
  // opener's script has run.
  static std::string opened() {
    std::ifstream file(s_opened);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  static std::string make_invoke_key_for_test() { return Builder().spec().invoke_key; }

  static inline std::unique_ptr<test_support::DesktopHome> s_home;
  static inline std::filesystem::path s_opened;
  // Guards m_calls and m_access, which the app's callbacks fill and the tests read through calls()
  // and access_log().
  std::mutex m_mutex;
  std::vector<SeenCall> m_calls;
  std::vector<std::string> m_access;
  // Declared last, so that even without TearDown it would be destroyed before the mutex and lists
  // that its callbacks use.
  std::unique_ptr<GtkApp> m_app;
};

// One promise chain tries four calls, and each outcome starts the next, so a single report carries
// them all. The two rejections are caught on purpose; had one of those calls resolved, its catch
// would be skipped and its entry would be missing from the report.
TEST_F(GtkBridgeTest, APageCallIsAnsweredOnceByValueOrRefusal) {
  PageServer server;
  server.page("/", page("", R"js(
    var results = {};
    window.shellBridge.invoke('echo', {n: 1, list: ['a', 'b']}).then(function (value) {
      results.echo = value;
      return window.shellBridge.invoke('unknown_command');
    }).catch(function (reason) {
      results.unknown = reason;
      return window.shellBridge.invoke('refused', {});
    }).catch(function (reason) {
      results.refused = reason;
      results.os = window.shellBridge.os;
      return window.shellBridge.invoke('byte_count', new Uint8Array([1, 2, 255]));
    }).then(function (count) {
      results.bytes = count;
      report(results);
    });
  )js"));
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(1));
  // A copy that is not const: looking up a missing key then gives null and a failed comparison,
  // where a const JSON object would need the key to exist.
  SeenCall call = calls()[0];
  EXPECT_EQ(call.frame_url, server.url("/"));
  EXPECT_EQ(call.args["echo"], (nlohmann::json{{"n", 1}, {"list", {"a", "b"}}}));
  // This text is what the handler's `false` turns into, while the next one is the access check's
  // own text passed on unchanged.
  EXPECT_EQ(call.args["unknown"], "Command unknown_command not found");
  EXPECT_EQ(call.args["refused"], "Command refused not allowed by ACL");
  EXPECT_EQ(call.args["os"], "linux");
  EXPECT_EQ(call.args["bytes"], 3);
}

// Arguments a page nests far deeper than any command takes are refused by
// name, before anything that recurses over them runs.
TEST_F(GtkBridgeTest, DeeplyNestedArgumentsAreRefusedWithAClearText) {
  // The loop wraps an empty list 20000 times, far past the limit of 128. The script reports from
  // both outcomes, so a call that got through would end in {answered: true} and fail the
  // comparison at once instead of running into the timeout.
  PageServer server;
  server.page("/", page("", R"js(
    var deep = [];
    for (var i = 0; i < 20000; i++) deep = [deep];
    window.shellBridge.invoke('echo', {deep: deep}).then(function (value) {
      report({answered: true});
    }, function (reason) {
      report({refused: reason});
    });
  )js"));
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(1));
  EXPECT_EQ(calls()[0].args,
            (nlohmann::json{
                {"refused", "the arguments of `echo` are nested more than 128 levels deep"}}));
}

TEST_F(GtkBridgeTest, AlertReturnsAtOnceAndConfirmResolvesWithTheAnswer) {
  PageServer server;
  server.page("/", page("", R"js(
    var before = Date.now();
    var returned = window.alert('Saved');
    var alert_waited = Date.now() - before > 1000;
    window.confirm('Delete it?').then(function (first) {
      return window.confirm('Really?').then(function (second) {
        report({alert_returned: returned === undefined && !alert_waited, first: first,
                second: second});
      });
    });
  )js"));
  std::vector<SeenDialog> seen;
  // Set up before the window opens, because the page raises its first dialog while it loads. The
  // answers go in order: OK for the alert, OK for "Delete it?" and Cancel for "Really?". `seen` is
  // filled by reference and has to outlive the dialogs.
  answer_dialogs({GTK_RESPONSE_OK, GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL}, seen);
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(1));
  // An assertion rather than an expectation, since the lines below index into the list.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "Saved");
  EXPECT_EQ(seen[0].buttons.size(), 1u);
  EXPECT_EQ(seen[1].text, "Delete it?");
  EXPECT_EQ(seen[1].title, "Bridge Test");
  EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"Cancel", "OK"}));
  // alert_returned is true if alert gave back undefined within a second, though its dialog was up.
  // Cancel fulfils the promise with false; it does not reject it.
  EXPECT_EQ(calls()[0].args,
            (nlohmann::json{{"alert_returned", true}, {"first", true}, {"second", false}}));
}

// The script clicks four links in turn. The first two ask for a new window with addresses that are
// not web addresses, the third has no target and just moves the hash, and the last one alone
// should reach the desktop.
TEST_F(GtkBridgeTest, OnlyNewWindowLinksWithWebAddressesGoToTheOpener) {
  PageServer server;
  server.page("/", page(R"html(
    <a id="js" href="javascript:void(0)" target="_blank">js</a>
    <a id="file" href="file:///etc/hostname" target="_blank">file</a>
    <a id="plain" href="#stay">plain</a>
    <a id="web" href="https://example.org/from-test" target="_blank">web</a>
  )html",
                        R"js(
    ['js', 'file', 'plain', 'web'].forEach(function (id) {
      document.getElementById(id).click();
    });
    setTimeout(function () { report({hash: location.hash}); }, 200);
  )js"));
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(1));
  // The desktop's handler writes the file in its own time, independent of the page's report, so it
  // is waited for separately.
  ASSERT_TRUE(run_until([] { return !opened().empty(); }));
  // Comparing the whole file, not searching it, also shows that the file: and javascript: links
  // left no line ahead of this one.
  EXPECT_EQ(opened(), "https://example.org/from-test\n");
  EXPECT_EQ(calls()[0].args["hash"], "#stay");  // the plain link was left to the page
  int opener_calls = 0;
  // rfind with position 0 is a test for "starts with", and the bool adds 0 or 1. One entry means
  // that the other links did not even lead to an opener call that was then refused.
  for (const auto& entry : access_log()) opener_calls += entry.rfind("plugin:opener|", 0) == 0;
  EXPECT_EQ(opener_calls, 1);
}

// The window asks its policy before the page goes anywhere; a refused
// address leaves the page where it was, whether a link or a script asked.
TEST_F(GtkBridgeTest, TheNavigationPolicyKeepsThePageWhereItIs) {
  PageServer home;
  PageServer away;
  // A second server has its own origin, and its page reports if it is ever shown. It is set up
  // first because the home page's link needs its address.
  away.page("/", page("", "report({away: true});"));
  home.page("/", page("<a id=\"link\" href=\"" + away.url("/") + "\">away</a>", R"js(
    if (location.hash === '') {
      location.hash = '#moved';
      document.getElementById('link').click();
      setTimeout(function () { location.href = ')js" + away.url("/?by-script") + R"js('; }, 100);
      setTimeout(function () { report({href: location.href}); }, 600);
    }
  )js"));
  std::mutex asked_mutex;
  std::vector<std::string> asked;
  const std::string origin = home.url("/");
  open(origin, [&](const NavigationRequest& request) {
    std::lock_guard lock(asked_mutex);
    asked.push_back(request.url);
    // `origin` ends in a slash and serves as a prefix, so the page's own "#moved" passes while
    // both addresses on the other server are refused.
    return request.url.rfind(origin, 0) == 0 ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  });
  ASSERT_TRUE(wait_for_calls(1));
  // The page reports after 600 ms, well after the click and the scripted move at 100 ms. A page
  // that had gone away would have lost that timer and {away: true} would stand here instead.
  EXPECT_EQ(calls()[0].args, (nlohmann::json{{"href", origin + "#moved"}}));
  std::lock_guard lock(asked_mutex);
  // The first load is put to the policy as well, not just what the page does later.
  EXPECT_NE(std::find(asked.begin(), asked.end(), origin), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), away.url("/")), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), away.url("/?by-script")), asked.end());
}

// The policy learns which navigations the user started: a click on a link
// is one; a script's move and a meta refresh are not, though they come in
// the same way. (Each page has one: a pending move cancels a pending refresh.)
TEST_F(GtkBridgeTest, OnlyAClickCountsAsTheUsersOwnNavigation) {
  const std::string scripted = "https://example.org/scripted";
  const std::string refreshed = "https://example.org/refreshed";
  const std::string clicked = "https://example.org/clicked";
  PageServer server;
  server.page("/script", page("", "location.href = '" + scripted + "';"));
  // The link is fixed with inset 0, so it fills the view and a click at the middle is sure to hit
  // it.
  server.page("/refresh",
              "<!doctype html><html><head><meta http-equiv=\"refresh\" content=\"0;url=" +
                  refreshed + "\"></head><body><a href=\"" + clicked +
                  "\" style=\"position:fixed;inset:0\">anywhere</a></body></html>");
  std::mutex asked_mutex;
  std::map<std::string, bool> gesture_by_url;
  // Both windows share this policy. Refusing the outside addresses keeps the refresh page in
  // place, which leaves its link there to be clicked.
  auto policy = [&](const NavigationRequest& request) {
    std::lock_guard lock(asked_mutex);
    gesture_by_url[request.url] = request.user_gesture;
    return request.url.rfind(server.url("/"), 0) == 0 ? NavigationVerdict::Allow
                                                      : NavigationVerdict::Refuse;
  };
  // Uses count, because operator[] would insert the address and make it look asked for from then
  // on.
  auto asked = [&](const std::string& url) {
    std::lock_guard lock(asked_mutex);
    return gesture_by_url.count(url) > 0;
  };
  // The window to click is made last, so that it lies on top.
  WindowOptions scripting;
  scripting.label = "scripting";
  scripting.url = server.url("/script");
  scripting.navigation_policy = policy;
  ASSERT_TRUE(m_app->create_window(scripting));
  open(server.url("/refresh"), policy);
  // Both automatic navigations must have been asked about before the click, since a click's
  // navigation could cancel a refresh that is still pending.
  ASSERT_TRUE(run_until([&] { return asked(scripted) && asked(refreshed); }));

  auto* window = dynamic_cast<GtkWebWindow*>(m_app->get_window("main").get());
  ASSERT_NE(window, nullptr);
  GtkWidget* view = GTK_WIDGET(window->web_view());
  GdkWindow* toplevel = gtk_widget_get_window(GTK_WIDGET(window->gtk_window()));
  // The click is aimed at the toplevel's X window instead of being made by a script's click(), as
  // the user's gesture is what is tested. Half the view's width and height is its middle: 320, 200
  // for a view of 640 by 400.
  ASSERT_TRUE(test_support::click_window(gdk_x11_window_get_xid(toplevel),
                                         gtk_widget_get_allocated_width(view) / 2,
                                         gtk_widget_get_allocated_height(view) / 2));
  ASSERT_TRUE(run_until([&] { return asked(clicked); }));

  std::lock_guard lock(asked_mutex);
  EXPECT_FALSE(gesture_by_url[server.url("/refresh")]);
  // operator[] gives false for an unknown address, so it is the wait above that gives this check
  // and the next their meaning.
  EXPECT_FALSE(gesture_by_url[scripted]);
  EXPECT_FALSE(gesture_by_url[refreshed]);
  EXPECT_TRUE(gesture_by_url[clicked]);
}

TEST_F(GtkBridgeTest, AFrameOfAnotherOriginIsReportedWithItsOwnAddress) {
  PageServer top;
  PageServer other;
  // The frame learns the bridge's message form by watching its own calls,
  // then tries to pass a call off as its parent's.
  other.page("/frame.html", page("", R"js(
    var real = window.postMessage.bind(window);
    window.postMessage = function (message, origin) {
      if (message && message.shellBridgeCall) {
        var forged = Object.assign({}, message, {command: 'report', id: 999,
                                               payload: {json: {forged: true}}});
        window.parent.postMessage(forged, '*');
      }
      return real(message, origin);
    };
    report({from: 'frame'});
  )js"));
  // The two servers have different origins. The framed page wraps its own postMessage, and for a
  // bridge call it sees, it posts a changed copy to the parent with the command `report` and the
  // argument `forged`.
  top.page("/", page("<iframe src=\"" + other.url("/frame.html") + "\"></iframe>", R"js(
    report({from: 'top'});
  )js"));
  open(top.url("/"));
  ASSERT_TRUE(wait_for_calls(2));
  run_until([] { return false; }, std::chrono::milliseconds(500));  // room for a forged call

  std::map<std::string, std::string> url_by_sender;
  for (const auto& call : calls()) {
    EXPECT_FALSE(call.args.contains("forged")) << call.frame_url;
    url_by_sender[call.args.value("from", "?")] = call.frame_url;
  }
  // Exactly one call from each page: a forged one that had been accepted would be a third, and
  // would show its `forged` argument above.
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_EQ(url_by_sender["top"], top.url("/"));
  EXPECT_EQ(url_by_sender["frame"], other.url("/frame.html"));
}

// A sandboxed frame keeps the address of the server it came from, but its
// origin is opaque, and the call says so; the page around it has its own.
TEST_F(GtkBridgeTest, ASandboxedFrameIsReportedWithAnOpaqueOrigin) {
  PageServer server;
  server.page("/frame.html", page("", "report({from: 'sandboxed'});"));
  // allow-scripts without allow-same-origin lets the frame run its script but gives it an opaque
  // origin, which the web platform writes as "null".
  server.page("/", page("<iframe sandbox=\"allow-scripts\" src=\"/frame.html\"></iframe>",
                        "report({from: 'top'});"));
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(2));
  std::map<std::string, SeenCall> by_sender;
  for (const auto& call : calls()) by_sender[call.args.value("from", "?")] = call;
  // The origin has no path, not even a slash, hence the empty path given to url().
  EXPECT_EQ(by_sender["top"].frame_origin, server.url(""));
  EXPECT_EQ(by_sender["sandboxed"].frame_url, server.url("/frame.html"));
  EXPECT_EQ(by_sender["sandboxed"].frame_origin, "null");
}

TEST_F(GtkBridgeTest, TheShellSchemeServesTheEmbeddedFiles) {
  // No embedded file has this path; the page of /index.html answers, and the address stays as it
  // was asked for, which leaves routing to the page.
  open(std::string(SHELL_ORIGIN) + "/some/route");
  ASSERT_TRUE(wait_for_calls(1));
  EXPECT_EQ(calls()[0].frame_url, std::string(SHELL_ORIGIN) + "/some/route");
  EXPECT_EQ(calls()[0].frame_origin, SHELL_ORIGIN);
  EXPECT_EQ(calls()[0].args["text"], "embedded data");
  EXPECT_EQ(calls()[0].args["escaped"], "decoded once");
}

// Where WebKit paints on the CPU (no render node), pages still get WebGL 2:
// the cluster map needs it.
TEST_F(GtkBridgeTest, WebGlDrawsWhenWebKitPaintsOnTheCpu) {
  // Called before the window opens, because the processes WebKit starts take their environment
  // from this one at that moment. A device folder that does not exist is the case of a machine
  // without a render node.
  choose_webkit_painting("/nonexistent-device-folder");
  ASSERT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  PageServer server;
  // The pixel is read in the same script run as the clear, since a WebGL drawing buffer may be
  // emptied once the browser has put it on screen.
  server.page("/", page("<canvas width='4' height='4'></canvas>", R"js(
    var gl = document.querySelector('canvas').getContext('webgl2');
    var pixel = [];
    if (gl) {
      gl.clearColor(1, 0.5, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      var bytes = new Uint8Array(4);
      gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
      pixel = Array.from(bytes);
    }
    report({webgl2: !!gl, pixel: pixel});
  )js"));
  open(server.url("/"));
  ASSERT_TRUE(wait_for_calls(1));
  EXPECT_EQ(calls()[0].args["webgl2"], true);
  // The colour 1, 0.5, 0, 1 is stored as eight-bit channels: 0.5 × 255 is 127.5, which becomes
  // 128.
  EXPECT_EQ(calls()[0].args["pixel"], (nlohmann::json{255, 128, 0, 255}));
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

TEST_F(GtkBridgeTest, WindowsCanBeFoundAndBroughtForward) {
  PageServer server;
  server.page("/", page("", ""));
  open(server.url("/"));
  auto window = m_app->get_window("main");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(m_app->get_window("other"), nullptr);
  EXPECT_TRUE(window->unminimize());
  EXPECT_TRUE(window->show());
  EXPECT_TRUE(window->set_focus());
  WindowOptions again;
  again.label = "main";
  // The label `main` is in use, so no second window is made.
  EXPECT_FALSE(m_app->create_window(again));

  // The view and its content manager go with the window.
  auto* gtk_window = dynamic_cast<GtkWebWindow*>(window.get());
  ASSERT_NE(gtk_window, nullptr);
  gpointer view = gtk_window->web_view();
  gpointer content = webkit_web_view_get_user_content_manager(gtk_window->web_view());
  // A weak pointer does not keep the object alive; GObject sets the variable to null when the
  // object goes. Its address is registered, so the variable must stay where it is until then.
  g_object_add_weak_pointer(G_OBJECT(view), &view);
  g_object_add_weak_pointer(G_OBJECT(content), &content);
  // The test's own hold on the window is given up before the app's, otherwise the view would
  // outlive the app.
  window.reset();
  m_app.reset();
  EXPECT_TRUE(
      run_until([&] { return view == nullptr && content == nullptr; }, std::chrono::seconds(5)));
}

// The page saves a file the way the web interface does: a link to an object
// address with a download name, clicked while attached (or, when `detached`,
// not). It reports what the window tells it about each save, then saves the
// next one.
constexpr const char* kSaveText = R"js(
  function saveText(name, text, detached) {
    var address = URL.createObjectURL(new Blob([text], {type: 'text/csv'}));
    var link = document.createElement('a');
    link.href = address;
    link.download = name;
    if (!detached) document.body.append(link);
    link.click();
    link.remove();
  }
  function saveInTurn(saves) {
    window.addEventListener('shelldownload', function (event) {
      report({notice: event.detail, href: location.href}).then(function () {
        var next = saves.shift();
        if (next) saveText.apply(null, next);
      });
    });
    saveText.apply(null, saves.shift());
  }
)js";

// A missing file reads as empty, so comparing with an expected text also shows that the file is
// there.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Each save lands in the download folder, never over a file there nor outside
// it, and the page hears where; a name with a line feed is cleaned, and a
// page's object address is saved rather than shown, whatever its name.
TEST_F(GtkBridgeTest, DownloadsLandInTheDownloadFolderAndThePageHearsWhere) {
  std::filesystem::path folder = s_home->path() / "saved" / "downloads";
  // Set before the window opens, and unset right after the wait and ahead of its assertion, so a
  // timeout does not carry the folder into later tests.
  setenv("XDG_DOWNLOAD_DIR", folder.c_str(), 1);
  std::filesystem::create_directories(folder);
  // Takes the first name in advance, which forces the save of the same name to become "activity
  // (2).csv".
  std::ofstream(folder / "activity.csv") << "kept";
  PageServer server;
  // Each save starts after the report about the one before was answered, so the calls arrive in
  // the order of this list. The backslash sequences are for the script to read, as the C++ literal
  // is raw.
  server.page("/", page("", std::string(kSaveText) + R"js(
    saveInTurn([['activity.csv', 'time,project\n1,a\n'], ['../../escape.csv', 'second'],
                ['line\nfeed.csv', 'third'], ['line\nfeed.csv', 'fourth', true]]);
  )js"));
  const std::string origin = server.url("/");
  open(origin, [&](const NavigationRequest& request) {
    // A page's object address has the scheme blob:. The Download verdict saves it where it would
    // otherwise replace the page.
    if (request.url.rfind("blob:", 0) == 0) return NavigationVerdict::Download;
    return request.url == origin ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  });
  const bool heard = wait_for_calls(4);
  unsetenv("XDG_DOWNLOAD_DIR");
  ASSERT_TRUE(heard);

  // The lambda returns the notice by value; a reference would point into the temporary copy that
  // calls() gave.
  auto notice = [&](std::size_t i) { return calls()[i].args["notice"]; };
  auto landed = [&](const std::string& requested, const std::string& file) {
    return nlohmann::json{{"name", requested}, {"file", file}, {"path", (folder / file).string()}};
  };
  EXPECT_EQ(notice(0), landed("activity.csv", "activity (2).csv"));
  // Of "../../escape.csv" just the last part is left, both in the notice and on disk.
  EXPECT_EQ(notice(1), landed("escape.csv", "escape.csv"));
  EXPECT_EQ(notice(2), landed("linefeed.csv", "linefeed.csv"));
  // The link of the fourth save was not attached, and its name did not come through: the notice
  // has an empty name and the file is called "download".
  EXPECT_EQ(notice(3), landed("", "download"));
  for (const auto& call : calls()) EXPECT_EQ(call.args["href"], origin);  // the page stayed
  EXPECT_EQ(file_text(folder / "activity.csv"), "kept");
  EXPECT_EQ(file_text(folder / "activity (2).csv"), "time,project\n1,a\n");
  EXPECT_EQ(file_text(folder / "escape.csv"), "second");
  EXPECT_EQ(file_text(folder / "linefeed.csv"), "third");
  EXPECT_EQ(file_text(folder / "download"), "fourth");
  EXPECT_FALSE(std::filesystem::exists(s_home->path() / "saved" / "escape.csv"));
}

// A save the window cannot place is refused, and the page hears why.
TEST_F(GtkBridgeTest, ThePageHearsWhenASaveCannotBePlaced) {
  // A plain file sits where the folder is expected, so nothing can be created beneath it.
  const std::filesystem::path blocked = s_home->path() / "not-a-folder";
  std::ofstream(blocked) << "a file where the download folder should be";
  setenv("XDG_DOWNLOAD_DIR", blocked.c_str(), 1);
  PageServer server;
  server.page("/", page("", std::string(kSaveText) + "saveInTurn([['report.csv', 'x']]);"));
  open(server.url("/"));
  const bool heard = wait_for_calls(1);
  unsetenv("XDG_DOWNLOAD_DIR");
  ASSERT_TRUE(heard);
  const auto notice = calls()[0].args["notice"];
  EXPECT_EQ(notice["name"], "report.csv");
  EXPECT_FALSE(notice.contains("path"));
  // Checks that there is some reason, not its wording.
  EXPECT_NE(notice.value("error", ""), "");
}

}  // namespace
}  // namespace platform
