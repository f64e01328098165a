// The real program under the display, with a stand-in on the engine's port:
// the page's calls through shellBridge and their answers, a window that stays
// on the engine's pages, the tray read over the session bus, the pause
// marker, a second launch, quitting, and a window closed early.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "gtk/support/child_process.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/driven_interface.h"
#include "gtk/support/engine_port.h"
#include "gtk/support/gtk_loop.h"
#include "gtk/support/private_network.h"
#include "gtk/support/tray_bus.h"
#include "gtk/support/url_recorder.h"
#include "gtk/support/x_windows.h"
#include "tests/unit/support/temp_dir.h"

namespace {

using nlohmann::json;
using test_support::ChildProcess;
using test_support::EnginePortTurn;
using test_support::kEnginePort;
using test_support::port_open;
using test_support::run_until;

const std::string kProgram = std::string(VQ_BINARY_DIR) + "/velmo-quillanthorpe";

// The engine's port is fixed, so these tests run, with every program they
// start, in a network of their own, where nothing else on the machine can
// hold it. Done before main, while this process has one thread.
const std::string kPrivateNetworkError = test_support::enter_private_network();

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The page's reports: with `event` given, its focus and blur events; else
// what it got from its calls.
std::vector<json> report_lines(const std::filesystem::path& path, std::string_view event = "") {
  std::vector<json> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) {
    if (line.empty()) continue;
    json report = json::parse(line);
    if (report.value("event", "") == event) lines.push_back(std::move(report));
  }
  return lines;
}

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class ShellEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!m_bus.connected() || !gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "needs a display and a session bus";
    ASSERT_TRUE(std::filesystem::exists(kProgram)) << kProgram;
    if (!kPrivateNetworkError.empty())
      std::fprintf(stderr, "no private network (%s): the machine's port %d must be free\n",
                   kPrivateNetworkError.c_str(), kEnginePort);
    ASSERT_TRUE(run_until([] { return !port_open(kEnginePort); }, std::chrono::seconds(20)))
        << "something else holds 127.0.0.1:" << kEnginePort;
    std::filesystem::create_directories(m_root.path() / ".quillanthorpe");
    // The desktop's default handler for web addresses writes down what it
    // was asked to open.
    m_opened = test_support::install_url_recorder(m_home.path());
  }

  std::filesystem::path opened_file() const { return m_opened; }
  // Where the shell puts what the page saves.
  std::filesystem::path downloads() const { return m_home.path() / "downloads"; }

  // The shell's environment: the root, and every per-user folder in the test's own.
  std::vector<std::string> shell_environment() const {
    const std::string home = m_home.path().string();
    std::vector<std::string> environment = m_home.environment();
    environment.insert(
        environment.end(),
        {"QUILLANTHORPE_ROOT=" + m_root.path().string(), "LOCALAPPDATA=" + home + "/local",
         "XDG_DOWNLOAD_DIR=" + downloads().string(),
         // The program's exit code is under test, not the desktop
         // libraries' caches at exit, nor WebKit's own faults.
         "ASAN_OPTIONS=detect_leaks=0",
         "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=" +
             std::string(VQ_SOURCE_DIR) + "/tests/gtk/ubsan_suppressions.txt"});
    return environment;
  }

  // The engine stand-in serving the built interface with `driver` put into its page.
  std::unique_ptr<ChildProcess> serve_interface_driven_by(const std::string& driver) {
    return test_support::serve_interface_driven_by(m_root.path(), m_home.path(), driver);
  }

  std::string engine_script() const {
    return std::string(VQ_SOURCE_DIR) + "/engine/quillanthorpe.mjs";
  }
  std::vector<std::string> engine_environment() const {
    return {"LOCALAPPDATA=" + m_home.path().string() + "/local",
            "QUILLANTHORPE_ROOT=" + m_root.path().string()};
  }

  // The engine stand-in on the engine's port over a root it has set up, once
  // it listens; null when it did not come up.
  std::unique_ptr<ChildProcess> serve_engine(const std::vector<std::string>& extra_args = {}) {
    ChildProcess init({"node", engine_script(), "init", "--root", m_root.path().string()},
                      engine_environment());
    if (init.wait(std::chrono::seconds(30)) != 0) return nullptr;
    std::vector<std::string> args = {"node", engine_script(), "serve", "--port",
                                     std::to_string(kEnginePort)};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    auto serve = std::make_unique<ChildProcess>(args, engine_environment());
    if (!run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(15))) return nullptr;
    return serve;
  }

  std::unique_ptr<ChildProcess> launch_shell() {
    return std::make_unique<ChildProcess>(std::vector<std::string>{kProgram}, shell_environment());
  }

  // The tray item of the shell, once it is on the bus.
  std::string tray_item(pid_t pid) {
    std::string item;
    run_until(
        [&] {
          auto names = m_bus.item_names(pid);
          if (!names.empty()) item = names.front();
          return !item.empty();
        },
        std::chrono::seconds(30));
    return item;
  }

  std::vector<std::string> menu_labels(const std::string& item) {
    std::vector<std::string> labels;
    for (const auto& entry : m_bus.menu(item)) labels.push_back(entry.label);
    return labels;
  }

  int menu_id(const std::string& item, std::string_view label) {
    for (const auto& entry : m_bus.menu(item))
      if (entry.label == label) return entry.id;
    return -1;
  }

  // A window of the test's own, holding the input focus; null when it never
  // got it. Other tests' windows on the same display may take the focus too,
  // but none gives it to the shell.
  static GtkWidget* take_the_focus() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
    const auto active = [&] { return gtk_window_is_active(GTK_WINDOW(window)) != FALSE; };
    for (int attempt = 0; attempt < 20 && !active(); ++attempt) {
      gtk_window_present(GTK_WINDOW(window));
      run_until(active, std::chrono::milliseconds(500));
    }
    if (active()) return window;
    gtk_widget_destroy(window);
    return nullptr;
  }

  EnginePortTurn m_turn{!kPrivateNetworkError.empty()};
  test_support::TrayBus m_bus;
  TempDir m_root;
  // Declared after the root: the programs that write to both end with it.
  test_support::DesktopHome m_home;
  std::filesystem::path m_opened;
};

TEST_F(ShellEndToEnd, AnswersTheEnginePageAndRefusesEveryOtherAddress) {
  std::ofstream(m_root.path() / ".quillanthorpe" / "local_token") << "qt_e2e token\n";
  const int other_port = free_port();
  const std::filesystem::path reports = m_home.path() / "reports.jsonl";
  ChildProcess probe(
      {"node", std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/bridge_probe_server.mjs",
       std::to_string(kEnginePort), std::to_string(other_port), reports.string()},
      {});
  ASSERT_TRUE(run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(10)));

  auto shell = launch_shell();
  // The page reports, tries to move the window by script, and shows two links.
  ASSERT_TRUE(
      run_until([&] { return !report_lines(reports, "links").empty() || !shell->running(); },
                std::chrono::seconds(60)))
      << "the page did not report";
  ASSERT_TRUE(shell->running());
  const std::vector<json> pages = report_lines(reports);
  ASSERT_EQ(pages.size(), 1u) << "window main left the app's page";

  // The engine's page: its token in the fragment, percent-encoded as the URL
  // parser does, and the commands' answers.
  EXPECT_EQ(pages[0]["href"], "http://127.0.0.1:47821/app/#token=qt_e2e%20token");
  const json& answers = pages[0]["results"];
  ASSERT_EQ(answers.size(), 14u) << answers.dump();
  const auto expect_ok = [&](int i, const json& value) {
    EXPECT_EQ(answers[i].value("ok", json("<rejected>")), value) << answers[i].dump();
  };
  const auto expect_rejected = [&](int i, const std::string& prefix) {
    ASSERT_TRUE(answers[i].contains("err")) << answers[i].dump();
    EXPECT_EQ(answers[i]["type"], "string") << answers[i].dump();
    EXPECT_EQ(answers[i]["err"].get<std::string>().substr(0, prefix.size()), prefix)
        << answers[i].dump();
  };
  expect_ok(0, "qt_e2e token");
  expect_ok(1, "qt_e2e token");
  expect_ok(2, nullptr);
  const std::string bad_agents = "invalid args `agents` for command `set_tray_activity`: ";
  for (int i : {3, 4, 5}) expect_rejected(i, bad_agents);
  expect_rejected(6, bad_agents + "command set_tray_activity missing required key agents");
  expect_ok(7, nullptr);
  expect_ok(8, nullptr);
  for (int i = 9; i < 14; ++i) {
    expect_rejected(i, "Command " + answers[i]["name"].get<std::string>() + " not allowed by ACL");
  }
  // A sandboxed frame of the same server has an opaque origin: every call refused.
  const json& sandboxed = pages[0]["sandboxed"];
  ASSERT_EQ(sandboxed.size(), 2u) << sandboxed.dump();
  for (const json& answer : sandboxed) {
    EXPECT_EQ(answer.value("err", json("<answered>")),
              "Command " + answer["name"].get<std::string>() + " not allowed by ACL")
        << answer.dump();
  }

  // The tray shows what the engine page sent last.
  const std::string item = tray_item(shell->pid());
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(m_bus.tooltip_title(item), "Velmo Quillanthorpe: claude, codex working");
  EXPECT_EQ(menu_labels(item),
            (std::vector<std::string>{"Working: claude, codex", "Open Velmo Quillanthorpe",
                                      "Pause capture", "Quit"}));

  // Pausing writes the marker and relabels the item; resuming removes it.
  const std::filesystem::path marker = m_root.path() / ".quillanthorpe" / "capture_paused.json";
  m_bus.click(item, menu_id(item, "Pause capture"));
  ASSERT_TRUE(run_until([&] { return std::filesystem::exists(marker); }, std::chrono::seconds(5)));
  EXPECT_EQ(read_file(marker), "{\"until\":null}\n");
  EXPECT_TRUE(
      run_until([&] { return menu_id(item, "Resume capture") >= 0; }, std::chrono::seconds(5)));
  m_bus.click(item, menu_id(item, "Resume capture"));
  EXPECT_TRUE(run_until([&] { return !std::filesystem::exists(marker); }, std::chrono::seconds(5)));

  // Another window takes the input focus away from `main`...
  GtkWidget* other = take_the_focus();
  ASSERT_TRUE(other);
  const std::size_t focused_before = report_lines(reports, "focus").size();

  // ...and a second launch hands over, ends with 0 and brings `main` forward.
  auto second = launch_shell();
  EXPECT_EQ(second->wait(std::chrono::seconds(15)), 0);
  EXPECT_TRUE(shell->running());
  EXPECT_TRUE(run_until([&] { return report_lines(reports, "focus").size() > focused_before; },
                        std::chrono::seconds(10)))
      << "window main did not get the focus back";
  gtk_widget_destroy(other);

  // The user clicks the relative link to a project file, then the one to
  // another address: only the second, an outside address the user asked
  // for, reaches the browser, and the window stays on the app's page. The
  // window decides in order, so the script's move and the first click have
  // been refused once the browser has the second.
  ASSERT_TRUE(test_support::click_window_of(shell->pid(), 100, 100));
  ASSERT_TRUE(test_support::click_window_of(shell->pid(), 100, 800));
  ASSERT_TRUE(
      run_until([&] { return read_file(opened_file()).ends_with('\n'); }, std::chrono::seconds(30)))
      << "the click on an outside address was not handed to the browser";
  EXPECT_EQ(read_file(opened_file()), "http://localhost:47821/app/?clicked\n");
  EXPECT_EQ(report_lines(reports).size(), 1u) << "window main left the app's page";

  // Quit ends the program with 0 and leaves the engine's server up.
  m_bus.click(item, menu_id(item, "Quit"));
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 0);
  EXPECT_TRUE(probe.running());
}

// A second launch while a start-up box is open (here the Git box: no engine
// runs and Git is missing) brings that box forward and runs nothing again:
// one Git check, one box. Closing it ends the program with 1.
TEST_F(ShellEndToEnd, ASecondLaunchDuringAStartUpBoxOnlyBringsItForward) {
  // The search path holds only a Git that fails and writes down each run.
  const std::filesystem::path bin = m_home.path() / "bin";
  const std::filesystem::path git_runs = m_home.path() / "git-runs";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "git") << "#!/bin/sh\necho run >> '" << git_runs.string() << "'\nexit 1\n";
  std::filesystem::permissions(bin / "git", std::filesystem::perms::owner_all);
  std::vector<std::string> environment = shell_environment();
  environment.push_back("PATH=" + bin.string());

  ChildProcess shell({kProgram}, environment);
  ASSERT_TRUE(run_until(
      [&] { return test_support::count_windows_of(shell.pid()) == 1 || !shell.running(); },
      std::chrono::seconds(30)))
      << "the Git box did not show";
  ASSERT_TRUE(shell.running());

  // Another window takes the focus; the second launch gives it to the box.
  GtkWidget* other = take_the_focus();
  ASSERT_TRUE(other);
  ChildProcess second({kProgram}, environment);
  EXPECT_EQ(second.wait(std::chrono::seconds(15)), 0);
  EXPECT_TRUE(
      run_until([&] { return !gtk_window_is_active(GTK_WINDOW(other)); }, std::chrono::seconds(10)))
      << "the box did not come forward";
  gtk_widget_destroy(other);

  EXPECT_EQ(read_file(git_runs), "run\n");
  EXPECT_EQ(test_support::count_windows_of(shell.pid()), 1);
  EXPECT_EQ(test_support::close_windows_of(shell.pid()), 1);
  EXPECT_EQ(shell.wait(std::chrono::seconds(15)), 1);
}

// Another user's program on the engine's port, answering with a page that
// sends back what the engine's origin keeps in local storage: the program
// never loads it (not one request reaches it), says so in its box, and ends
// with 1 when the box is closed.
TEST_F(ShellEndToEnd, AnotherUsersListenerGetsNoPage) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to run a listener as another user";
  std::ofstream(m_root.path() / ".quillanthorpe" / "local_token") << "qt_secret\n";
  // Run as nobody, from the root folder, with its script as text: what the
  // test's own folders hold may be closed to that user.
  ChildProcess foreign(
      {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
       "cd / && exec node --input-type=module -e \"$0\" \"$1\"",
       read_file(std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/foreign_listener.mjs"),
       std::to_string(kEnginePort)},
      {});
  ASSERT_TRUE(run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(10)));
  const auto requests_seen = [&] {
    const std::filesystem::path answer = m_home.path() / "requests.json";
    ChildProcess ask({"node", "-e",
                      "fetch('http://127.0.0.1:" + std::to_string(kEnginePort) +
                          "/__requests').then((r) => r.text()).then((t) => "
                          "require('fs').writeFileSync(process.argv[1], t))",
                      answer.string()},
                     {});
    ask.wait(std::chrono::seconds(15));
    return json::parse(read_file(answer), nullptr, false);
  };

  auto shell = launch_shell();
  ASSERT_TRUE(run_until(
      [&] { return test_support::count_windows_of(shell->pid()) == 1 || !shell->running(); },
      std::chrono::seconds(30)))
      << "no box";
  EXPECT_EQ(requests_seen(), json::array());
  EXPECT_EQ(test_support::close_windows_of(shell->pid()), 1);
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 1);
  EXPECT_EQ(requests_seen(), json::array());
}

// The page pauses and resumes capture through the engine (as shift+p does),
// which writes and removes the marker: the tray's item follows, and choosing
// it always does what it says.
TEST_F(ShellEndToEnd, TheTraysCaptureItemFollowsThePage) {
  auto serve = serve_engine();
  ASSERT_TRUE(serve) << "the engine did not come up";
  const auto page_sets_capture = [&](bool paused) {
    ChildProcess post(
        {"node", "-e",
         "const fs = require('fs');"
         "const token = fs.readFileSync(process.argv[1], 'utf8').trim();"
         "fetch('http://127.0.0.1:" +
             std::to_string(kEnginePort) +
             "/v1/capture', {method: 'POST', headers: {authorization: 'Bearer ' + token, "
             "'content-type': 'application/json'}, body: JSON.stringify({paused: " +
             (paused ? "true, minutes: 60" : "false") +
             "})}).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(2))",
         (m_root.path() / ".quillanthorpe" / "local_token").string()},
        {});
    return post.wait(std::chrono::seconds(15)) == 0;
  };
  const std::filesystem::path marker = m_root.path() / ".quillanthorpe" / "capture_paused.json";

  auto shell = launch_shell();
  const std::string item = tray_item(shell->pid());
  ASSERT_FALSE(item.empty());
  ASSERT_GE(menu_id(item, "Pause capture"), 0);

  ASSERT_TRUE(page_sets_capture(true));
  EXPECT_TRUE(
      run_until([&] { return menu_id(item, "Resume capture") >= 0; }, std::chrono::seconds(10)))
      << "the tray still offers to pause";
  m_bus.click(item, menu_id(item, "Resume capture"));
  EXPECT_TRUE(run_until([&] { return !std::filesystem::exists(marker); }, std::chrono::seconds(5)));
  EXPECT_TRUE(
      run_until([&] { return menu_id(item, "Pause capture") >= 0; }, std::chrono::seconds(5)));

  ASSERT_TRUE(page_sets_capture(true));
  EXPECT_TRUE(
      run_until([&] { return menu_id(item, "Resume capture") >= 0; }, std::chrono::seconds(10)));
  ASSERT_TRUE(page_sets_capture(false));
  EXPECT_TRUE(
      run_until([&] { return menu_id(item, "Pause capture") >= 0; }, std::chrono::seconds(10)))
      << "the tray still offers to resume";

  m_bus.click(item, menu_id(item, "Quit"));
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 0);
}

// A window closed at once, before its page has loaded, ends the program with
// 0, the web view's teardown included (a sanitizer report would end it
// otherwise).
TEST_F(ShellEndToEnd, AWindowClosedEarlyEndsTheProgramCleanly) {
  ChildProcess probe(
      {"node", std::string(VQ_SOURCE_DIR) + "/tests/gtk/fixtures/bridge_probe_server.mjs",
       std::to_string(kEnginePort), std::to_string(free_port()),
       (m_home.path() / "reports.jsonl").string()},
      {});
  ASSERT_TRUE(run_until([] { return port_open(kEnginePort); }, std::chrono::seconds(10)));
  auto shell = launch_shell();
  ASSERT_TRUE(run_until(
      [&] { return test_support::close_windows_of(shell->pid()) > 0 || !shell->running(); },
      std::chrono::seconds(30)))
      << "window main did not appear";
  EXPECT_EQ(shell->wait(std::chrono::seconds(20)), 0);
}

// The engine stand-in and the built interface: the page signs in with the
// token from the fragment and sends the agents at work to the tray.
TEST_F(ShellEndToEnd, ShowsTheEnginesPageSignedInAndItsAgentsInTheTray) {
  auto serve = serve_engine();
  ASSERT_TRUE(serve) << "the engine did not come up";

  auto shell = launch_shell();
  const std::string item = tray_item(shell->pid());
  ASSERT_FALSE(item.empty());
  EXPECT_TRUE(run_until([&] { return m_bus.tooltip_title(item) == "Velmo Quillanthorpe"; },
                        std::chrono::seconds(5)));

  // An AI at work, reported to the engine as its hooks do (again and again,
  // as an AI at work does), reaches the tray through the signed-in page's
  // event stream.
  const auto working = [&] {
    return m_bus.tooltip_title(item) == "Velmo Quillanthorpe: claude working";
  };
  for (int attempt = 0; attempt < 30 && !working(); ++attempt) {
    ChildProcess record({"node", engine_script(), "record", "--action", "read", "--agent", "claude",
                         "--port", std::to_string(kEnginePort)},
                        engine_environment());
    ASSERT_EQ(record.wait(std::chrono::seconds(15)), 0);
    run_until(working, std::chrono::seconds(2));
  }
  EXPECT_TRUE(working()) << m_bus.tooltip_title(item);
  EXPECT_EQ(menu_labels(item).front(), "Working: claude");

  // For a person to look at: the window as it stands.
  ChildProcess shot({"import", "-window", "root", std::string(VQ_BINARY_DIR) + "/shell-e2e.png"},
                    {});
  shot.wait(std::chrono::seconds(15));

  m_bus.click(item, menu_id(item, "Quit"));
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 0);
  EXPECT_TRUE(serve->running());
  EXPECT_TRUE(port_open(kEnginePort));
}

// The built interface in the real window: leaving a changed edit asks in the
// page's own dialog (the window has no message dialog), keeps the edit on no
// and drops it on yes, and never calls the page's confirm or alert.
TEST_F(ShellEndToEnd, AsksInThePageBeforeDiscardingAnEdit) {
  auto serve = serve_interface_driven_by("discard_driver.js");
  ASSERT_TRUE(serve) << "the engine did not serve the interface";

  auto shell = launch_shell();
  const std::filesystem::path result_file =
      m_root.path() / "projects" / "discard_check" / "notes" / "result.md";
  ASSERT_TRUE(
      run_until([&] { return std::filesystem::exists(result_file); }, std::chrono::seconds(90)))
      << "the page wrote no result";
  std::string line;
  std::istringstream text(read_file(result_file));
  for (std::string candidate; std::getline(text, candidate);)
    if (!candidate.empty() && candidate.front() == '{') line = candidate;
  ASSERT_FALSE(line.empty()) << read_file(result_file);
  const json result = json::parse(line);
  EXPECT_FALSE(result.contains("error")) << result.dump();
  EXPECT_EQ(result.value("question", false), true) << result.dump();
  EXPECT_EQ(result.value("kept", ""), "edited text") << result.dump();
  EXPECT_EQ(result.value("discarded", false), true) << result.dump();
  EXPECT_EQ(result.value("confirm", -1), 0) << result.dump();
  EXPECT_EQ(result.value("alert", -1), 0) << result.dump();

  const std::string item = tray_item(shell->pid());
  ASSERT_FALSE(item.empty());
  m_bus.click(item, menu_id(item, "Quit"));
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 0);
}

// The built interface in the real window: "Export CSV" on the activity page
// saves through an object address of the page's own, which window `main`
// follows as a download into the user's download folder.
TEST_F(ShellEndToEnd, SavesTheActivityExportIntoTheDownloadFolder) {
  auto serve = serve_interface_driven_by("export_driver.js");
  ASSERT_TRUE(serve) << "the engine did not serve the interface";

  auto shell = launch_shell();
  // The page names the file by the UTC date of the moment it saves.
  const auto expected_name = [] {
    char day[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&now));
    return "quillanthorpe_activity_" + std::string(day) + ".csv";
  };
  std::filesystem::path saved;
  std::string csv;
  ASSERT_TRUE(run_until(
      [&] {
        saved = downloads() / expected_name();
        csv = read_file(saved);
        return csv.find("Sign-up form") != std::string::npos || !shell->running();
      },
      std::chrono::seconds(90)))
      << "no export in " << downloads() << ": " << csv;
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "time,project,agent,event,file,what,how,why");
  EXPECT_NE(csv.find(",export_check,claude,started,T-001,Login form,,\n"), std::string::npos)
      << csv;
  EXPECT_NE(
      csv.find(
          ",export_check,codex,done,T-002,Sign-up form,By hand,\"It was \"\"small\"\", really\"\n"),
      std::string::npos)
      << csv;
  // Only the export itself: no partial file left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(downloads()))
    ++files;
  EXPECT_EQ(files, 1u);
  // The toast named it, and "Show in folder" handed its folder to the file
  // manager (a desktop without one opens the folder, which the desktop hands
  // to its handler as a path).
  const std::string folder = downloads().string() + "\n";
  EXPECT_TRUE(run_until([&] { return read_file(opened_file()) == folder || !shell->running(); },
                        std::chrono::seconds(30)))
      << read_file(opened_file());

  const std::string item = tray_item(shell->pid());
  ASSERT_FALSE(item.empty());
  m_bus.click(item, menu_id(item, "Quit"));
  EXPECT_EQ(shell->wait(std::chrono::seconds(15)), 0);
}

}  // namespace
