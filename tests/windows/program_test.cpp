// The whole Windows program, velmo-quillanthorpe.exe, started under wine as a
// user starts it: the engine step, the window `main` on the engine's page
// (seen through the fake WebView2 runtime), the tray, a second launch, and
// the boxes and stops of start-up that go wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "src/platform/windows/unique_handle.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/fake_runtime.h"
#include "tests/windows/support/helpers.h"
#include "tests/windows/support/program_run.h"

namespace platform::testing_windows {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using windows::narrow;
using windows::UniqueHandle;
using windows::widen;

constexpr unsigned short kEnginePort = 47821;
constexpr wchar_t kTitle[] = L"Velmo Quillanthorpe";

std::filesystem::path built(const char* file) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(std::filesystem::path(file).c_str(), MAX_PATH, full, nullptr);
  return full;
}

class WindowsProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_root / ".quillanthorpe");
    std::filesystem::create_directories(m_local);
    m_environment = {
        {L"QUILLANTHORPE_ROOT", m_root.wstring()},
        {L"LOCALAPPDATA", m_local.wstring()},
        {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", fake_runtime_folder()},
        {L"FAKE_WEBVIEW2_JOURNAL", m_journal.wstring()},
        // Only the system's own programs, and no Git unless a test puts the stand-in there.
        {L"PATH", system_folder()},
    };
  }
  void TearDown() override { stop_programs_in(built(VQ_PROGRAM).parent_path() / "bundle"); }

  static std::wstring system_folder() {
    wchar_t folder[MAX_PATH];
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
  }

  std::unique_ptr<Child> start(const std::filesystem::path& program = built(VQ_PROGRAM)) {
    auto child = std::make_unique<Child>(program, m_environment,
                                         m_temp.path() / ("errors-" + unique_name("run") + ".txt"));
    EXPECT_TRUE(child->started());
    return child;
  }

  // The fake runtime's journal lines that start with `prefix`.
  std::vector<std::string> journal(const std::string& prefix) const {
    std::vector<std::string> found;
    std::ifstream in(m_journal);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(prefix)) found.push_back(line);
    return found;
  }
  bool wait_for_page(const std::string& url, std::chrono::milliseconds limit = 60s) {
    return wait_until([&] { return !journal("loaded " + url).empty(); }, limit);
  }

  // Waits for the process's message box and answers it with the button `id`.
  ShownBox answer_box(const Child& child, int id) {
    std::optional<ShownBox> box;
    EXPECT_TRUE(wait_until([&] { return (box = box_of(child.id())).has_value(); }, 60s));
    if (!box) return {};
    PostMessageW(box->handle, WM_COMMAND, id, 0);
    return *box;
  }

  std::string errors_of_last_run() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_temp.path()))
      if (entry.path().filename().wstring().starts_with(L"errors-"))
        text += read_whole(entry.path());
    return text;
  }

  // A program folder of its own: the program, and `node` as bundle\node\node.exe
  // with an engine script beside it, when given.
  std::filesystem::path program_folder(const std::optional<std::filesystem::path>& node) {
    const auto folder = m_temp.path() / "program";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(built(VQ_PROGRAM), folder / "velmo-quillanthorpe.exe");
    if (node) {
      std::filesystem::create_directories(folder / "bundle" / "node");
      std::filesystem::create_directories(folder / "bundle" / "engine");
      std::filesystem::copy_file(*node, folder / "bundle" / "node" / "node.exe");
      std::ofstream(folder / "bundle" / "engine" / "quillanthorpe.mjs") << "// no engine\n";
    }
    return folder / "velmo-quillanthorpe.exe";
  }
  void put_git_on_the_path() {
    const auto folder = m_temp.path() / "git";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(built(VQ_STAND_IN), folder / "git.exe");
    m_environment[L"PATH"] = folder.wstring() + L";" + system_folder();
  }

  TempFolder m_temp;
  std::filesystem::path m_root = m_temp.path() / "root";
  std::filesystem::path m_local = m_temp.path() / "local";
  std::filesystem::path m_journal = m_temp.path() / "journal.txt";
  std::map<std::wstring, std::wstring> m_environment;
};

// Wine's TCP tables name no listener's process: the program cannot tell that
// the engine is this user's, so the token stays out of the window's address
// and `engine_token` answers null (on Windows itself the engine is known).
TEST_F(WindowsProgram, OpensMainOnTheRunningEnginesPageKeepsTheTrayAndOneInstance) {
  LoopbackListener engine(kEnginePort);
  ASSERT_TRUE(engine.listening());
  std::ofstream(m_root / ".quillanthorpe" / "local_token") << "tok en\n";
  m_environment[L"FAKE_WEBVIEW2_PAGE_CALLS"] = L"engine_token;plugin:dialog|message";
  auto program = start();
  const std::string page = "http://127.0.0.1:47821/app/";
  ASSERT_TRUE(wait_for_page(page)) << errors_of_last_run();
  EXPECT_EQ(journal("Navigate "), std::vector<std::string>{"Navigate " + page});
  // The page's calls, checked against the program's capability table.
  ASSERT_TRUE(wait_until([&] { return journal("PostWebMessageAsJson ").size() == 2; }));
  // engine_token answers from a worker, so the two may come in either order.
  const auto answers = journal("PostWebMessageAsJson ");
  EXPECT_THAT(answers, Contains(AllOf(HasSubstr(R"("id":1,)"),
                                      HasSubstr(R"("outcome":{"ok":true,"value":null})"))));
  EXPECT_THAT(answers, Contains(AllOf(HasSubstr(R"("id":2,)"),
                                      HasSubstr(R"("outcome":{"ok":false,"error":"Command )"
                                                R"(plugin:dialog|message not allowed by ACL"})"))));

  HWND window = window_of(program->id(), L"VelmoQuillanthorpe.Window", kTitle);
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(window_of(program->id(), L"VelmoQuillanthorpe.Tray", L"main"));

  // A second launch hands over and ends; the first brings its window back.
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }));
  auto second = start();
  EXPECT_EQ(second->wait(30s), 0u);
  EXPECT_TRUE(wait_until([&] { return !IsIconic(window); }));
  EXPECT_FALSE(program->wait(0ms));
  EXPECT_EQ(journal("CreateWebViewEnvironment").size(), 1u);

  // Closing the last window ends the program.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->wait(30s), 0u);
}

TEST_F(WindowsProgram, StartsTheBundledEngineWithItsNodeWhenNoneRuns) {
  put_git_on_the_path();
  auto program = start();
  ASSERT_TRUE(wait_for_page("http://127.0.0.1:47821/app/", 90s))
      << errors_of_last_run() << read_whole(m_local / "VelmoQuillanthorpe" / "engine.log");
  // The engine answers because node.exe ran it: it made its token and logged.
  EXPECT_FALSE(read_whole(m_root / ".quillanthorpe" / "local_token").empty());
  EXPECT_EQ(journal("Navigate "), std::vector<std::string>{"Navigate http://127.0.0.1:47821/app/"});
  EXPECT_FALSE(program->wait(0ms));
}

TEST_F(WindowsProgram, WithoutAWebView2RuntimeStopsWithTheWindowsError) {
  LoopbackListener engine(kEnginePort);
  TempFolder empty;
  m_environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = empty.path().wstring();
  auto program = start();
  EXPECT_EQ(program->wait(60s), 101u);
  EXPECT_THAT(errors_of_last_run(),
              HasSubstr("Failed to setup app: the Microsoft Edge WebView2 runtime is not installed "
                        "(0x80070002)"));
  EXPECT_TRUE(journal("").empty());
}

TEST_F(WindowsProgram, WithoutGitTheGitBoxEndsTheProgram) {
  auto program = start();
  const ShownBox box = answer_box(*program, IDCANCEL);  // "Close"
  EXPECT_EQ(box.title, L"Velmo Quillanthorpe needs Git");
  EXPECT_EQ(program->wait(30s), 1u);
  EXPECT_TRUE(journal("").empty());
}

TEST_F(WindowsProgram, MissingEngineFilesAreSaidAndEndTheProgram) {
  auto program = start(program_folder(std::nullopt));
  const ShownBox box = answer_box(*program, IDOK);
  EXPECT_EQ(box.title, kTitle);
  EXPECT_EQ(box.text,
            L"Velmo Quillanthorpe is missing its engine files. Reinstall it from the installer.");
  EXPECT_EQ(program->wait(30s), 1u);
}

TEST_F(WindowsProgram, AnEngineThatDoesNotStartIsSaidAndTheWindowOpensWithoutAToken) {
  put_git_on_the_path();
  std::ofstream(m_root / ".quillanthorpe" / "local_token") << "stale";
  // A node that fails at once: the program waits its 60 probes, then says so.
  auto program = start(program_folder(built(VQ_STAND_IN)));
  const ShownBox box = answer_box(*program, IDOK);
  EXPECT_EQ(box.title, kTitle);
  EXPECT_THAT(narrow(box.text), HasSubstr("engine did not start"));
  EXPECT_TRUE(wait_for_page("http://127.0.0.1:47821/app/")) << errors_of_last_run();
  EXPECT_EQ(journal("Navigate "), std::vector<std::string>{"Navigate http://127.0.0.1:47821/app/"});
}

// A page that asks for the token once the engine has gone has it started
// again, and the window goes on taking its messages meanwhile: a sent message
// is answered while the engine is still being waited for, before the box that
// says it did not start, which stays over the window.
TEST_F(WindowsProgram, EngineTokenStartsTheEngineAgainWhileTheWindowGoesOn) {
  put_git_on_the_path();
  const std::wstring ask_again = widen(unique_name("VelmoQuillanthorpe.AskAgain"));
  UniqueHandle asked(CreateEventW(nullptr, TRUE, FALSE, ask_again.c_str()));
  ASSERT_TRUE(asked.valid());
  m_environment[L"FAKE_WEBVIEW2_PAGE_CALLS"] = L"engine_token";
  m_environment[L"FAKE_WEBVIEW2_PAGE_CALLS_AFTER"] = ask_again;
  const auto answers = [&] { return journal("PostWebMessageAsJson "); };
  std::unique_ptr<Child> program;
  {
    // The first call is answered once start-up has ended, the engine running.
    LoopbackListener engine(kEnginePort);
    ASSERT_TRUE(engine.listening());
    program = start(program_folder(built(VQ_STAND_IN)));
    ASSERT_TRUE(wait_until([&] { return answers().size() == 1; }, 60s)) << errors_of_last_run();
  }
  HWND window = window_of(program->id(), L"VelmoQuillanthorpe.Window", kTitle);
  ASSERT_TRUE(window);

  SetEvent(asked.get());
  // The stand-in, started as the engine, leaves its line in the engine's log.
  ASSERT_TRUE(wait_until(
      [&] {
        return read_whole(m_local / "VelmoQuillanthorpe" / "engine.log").find("no real work") !=
               std::string::npos;
      },
      60s))
      << errors_of_last_run();
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60'000, &ignored));
  EXPECT_FALSE(box_of(program->id())) << "the window answered only once the box was up";
  EXPECT_EQ(answers().size(), 1u);

  std::optional<ShownBox> box;
  ASSERT_TRUE(wait_until([&] { return (box = box_of(program->id())).has_value(); }, 60s));
  EXPECT_THAT(narrow(box->text), HasSubstr("engine did not start"));
  EXPECT_EQ(GetWindow(box->handle, GW_OWNER), window);
  PostMessageW(box->handle, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_until([&] { return answers().size() == 2; }));
  EXPECT_THAT(answers()[1],
              AllOf(HasSubstr(R"("id":2,)"), HasSubstr(R"("outcome":{"ok":true,"value":null})")));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->wait(30s), 0u);
}

}  // namespace
}  // namespace platform::testing_windows
