// An update from end to end, as a user of the Windows program gets it: the
// program's installer puts version 0.2.0 in place; the program, asked through
// its command layer, checks the update server, downloads the signed installer
// of 0.3.0, verifies it and starts it, and ends; the installer replaces the
// program and starts it again with its arguments; the new version starts its
// bundled engine (node.exe running the engine stand-in). A tampered installer
// is refused before anything starts. The program is update_probe.cpp; the
// server is the one scripts/windows-tests.sh starts, serving what its release
// step (scripts/windows-release.sh) made, signed with a key made for the run.
// clang-format off
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "src/platform/system.h"
#include "src/platform/update/http_client.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

namespace platform::windows {
namespace {

using testing_windows::read_whole;
using testing_windows::stop_programs_in;
using testing_windows::TempFolder;

// The updated program reports back within this time, or has failed.
constexpr DWORD kReportTimeoutMs = 120'000;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::filesystem::path local_app_data() {
  wchar_t* path = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  std::filesystem::path folder(path ? path : L"");
  CoTaskMemFree(path);
  return folder;
}

// Runs the program to its end, with no standard streams of this test's (the
// engine that the program may start outlives the test); its exit code.
int run(const std::filesystem::path& program, std::vector<std::string> args) {
  auto exit_code = make_system()->run_discarding_output({program, std::move(args), std::nullopt});
  if (!exit_code) {
    ADD_FAILURE() << "could not run " << narrow(program.wstring()) << ": "
                  << exit_code.error().message;
    return -1;
  }
  return *exit_code;
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The update log's messages, without their times.
std::vector<std::string> update_log() {
  std::vector<std::string> messages;
  for (const auto& line : lines_of(local_app_data() / "Velmo Quillanthorpe" / "update.log"))
    messages.push_back(line.substr(line.find(' ') + 1));
  return messages;
}

std::optional<std::string> uninstall_entry(const wchar_t* value) {
  wchar_t text[512];
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoQuillanthorpe",
                   value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return narrow(text);
}

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ports = env("VQ_TEST_SERVER_PORTS");
    ASSERT_FALSE(ports.empty() || env("VQ_TEST_UPDATE_PUBKEY").empty())
        << "run these tests through scripts/windows-tests.sh, which serves the release";
    m_server =
        "https://localhost:" + std::to_string(nlohmann::json::parse(ports).at("https").get<int>()) +
        "/download/";
    m_downloads = widen(env("VQ_TEST_DOWNLOADS"));
    std::filesystem::remove(local_app_data() / "Velmo Quillanthorpe" / "update.log");
    SetEnvironmentVariableW(L"VQ_PROBE_PUBKEY", widen(env("VQ_TEST_UPDATE_PUBKEY")).c_str());
    SetEnvironmentVariableW(L"VQ_PROBE_RECORD", m_record.wstring().c_str());
    SetEnvironmentVariableW(L"VQ_PROBE_ROOT", (m_temp.path() / "root").wstring().c_str());
    SetEnvironmentVariableW(L"VQ_PROBE_DONE", m_done_name.c_str());
  }
  void TearDown() override {
    // Also after a failure: the engine holds this test's output open.
    stop_programs_in(installed());
    CloseHandle(m_done);
  }

  // The program as installed, started with the update manifest `manifest`.
  int run_installed(const std::string& manifest, std::vector<std::string> args) {
    SetEnvironmentVariableW(L"VQ_PROBE_ENDPOINT", widen(m_server + manifest).c_str());
    return run(installed() / "velmo-quillanthorpe.exe", std::move(args));
  }

  // A copy of the release whose installer has one byte changed, under the
  // same signature.
  void serve_tampered_release() {
    auto manifest = nlohmann::json::parse(read_whole(m_downloads / "latest.json"));
    auto& entry = manifest["platforms"]["windows-x86_64-nsis"];
    const std::string name = entry["url"].get<std::string>().substr(m_server.size());
    std::string installer = read_whole(m_downloads / name);
    installer[installer.size() / 2] ^= 0x20;
    std::ofstream(m_downloads / "tampered-setup.exe", std::ios::binary) << installer;
    entry["url"] = m_server + "tampered-setup.exe";
    std::ofstream(m_downloads / "tampered.json") << manifest.dump();
  }

  static std::filesystem::path installed() {
    return local_app_data() / "Programs" / "VelmoQuillanthorpe";
  }

  std::vector<std::string> record() const { return lines_of(m_record); }

  TempFolder m_temp;
  std::filesystem::path m_record = m_temp.path() / "record.txt";
  std::wstring m_done_name = widen(testing_windows::unique_name("vq-update-probe-done"));
  HANDLE m_done = CreateEventW(nullptr, TRUE, FALSE, m_done_name.c_str());
  std::string m_server;
  std::filesystem::path m_downloads;
};

TEST_F(UpdateEndToEnd, InstallsRefusesATamperedUpdateThenUpdatesAndUninstalls) {
  // Version 0.2.0 from its installer, quietly.
  ASSERT_EQ(run(widen(VQ_INSTALLER_BEFORE), {"/S"}), 0);
  for (const char* file :
       {"velmo-quillanthorpe.exe", "icon.ico", "uninstall.exe", "bundle/node/node.exe",
        "bundle/engine/quillanthorpe.mjs", "bundle/engine/dist/index.html"})
    EXPECT_TRUE(std::filesystem::is_regular_file(installed() / file)) << file;
  EXPECT_EQ(read_whole(installed() / "velmo-quillanthorpe.exe"), read_whole(VQ_PROGRAM_BEFORE));
  EXPECT_EQ(uninstall_entry(L"DisplayVersion"), "0.2.0");
  wchar_t* programs = nullptr;
  SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &programs);
  const std::filesystem::path shortcut =
      std::filesystem::path(programs) / L"Velmo Quillanthorpe.lnk";
  CoTaskMemFree(programs);
  EXPECT_TRUE(std::filesystem::exists(shortcut));

  // A tampered installer: refused after its download, and nothing starts (the
  // program goes on to its end, which it would not after an installer start).
  serve_tampered_release();
  EXPECT_EQ(run_installed("tampered.json", {"install"}), 0);
  EXPECT_EQ(record(), (std::vector<std::string>{
                          "start 0.2.0 [install]",
                          "install_update rejected: The signature verification failed", "done"}));
  EXPECT_EQ(update_log(),
            (std::vector<std::string>{"install: 0.3.0 started from the app's button",
                                      "install failed: The signature verification failed"}));
  EXPECT_EQ(read_whole(installed() / "velmo-quillanthorpe.exe"), read_whole(VQ_PROGRAM_BEFORE));
  std::filesystem::remove(m_record);
  std::filesystem::remove(local_app_data() / "Velmo Quillanthorpe" / "update.log");

  // The signed update: 0.2.0 checks, installs and ends with 0; the installer
  // puts 0.3.0 in place and starts it with the same arguments; 0.3.0 finds no
  // newer version and starts its engine.
  ResetEvent(m_done);
  ASSERT_EQ(run_installed("latest.json", {"check", "install", "engine", "two words"}), 0);
  ASSERT_EQ(WaitForSingleObject(m_done, kReportTimeoutMs), WAIT_OBJECT_0)
      << "the updated program did not report back";
  const auto lines = record();
  ASSERT_EQ(lines.size(), 7u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "start 0.2.0 [check] [install] [engine] [two words]");
  EXPECT_EQ(lines[1].rfind(R"(check_update resolved: {"version":"0.3.0","current":"0.2.0",)", 0),
            0u)
      << lines[1];
  EXPECT_EQ(lines[2], "start 0.3.0 [check] [install] [engine] [two words]");
  EXPECT_EQ(lines[3], "check_update resolved: null");
  EXPECT_EQ(lines[4], "install_update rejected: No update is available.");
  EXPECT_EQ(lines[5], "engine: running");
  EXPECT_EQ(lines[6], "done");
  EXPECT_EQ(update_log(), (std::vector<std::string>{"check: 0.3.0 available (running 0.2.0)",
                                                    "install: 0.3.0 started from the app's button",
                                                    "check: up to date"}));
  EXPECT_EQ(read_whole(installed() / "velmo-quillanthorpe.exe"), read_whole(VQ_PROGRAM_AFTER));
  EXPECT_EQ(uninstall_entry(L"DisplayVersion"), "0.3.0");
  // The engine that 0.3.0 started from its bundle answers, and asks for its token.
  auto health = http_get("http://127.0.0.1:47821/v1/health", {.accept = "application/json"});
  ASSERT_TRUE(health) << health.error().message;
  EXPECT_EQ(health->status, 401);

  // The uninstaller, run in place so that it can be waited for, takes the
  // program with its bundle, its Start menu entry and its entry among the
  // installed programs.
  stop_programs_in(installed());
  EXPECT_EQ(run(installed() / "uninstall.exe", {"/S", "_?=" + narrow(installed().wstring())}), 0);
  EXPECT_FALSE(std::filesystem::exists(installed() / "velmo-quillanthorpe.exe"));
  EXPECT_FALSE(std::filesystem::exists(installed() / "bundle"));
  EXPECT_FALSE(std::filesystem::exists(shortcut));
  EXPECT_FALSE(uninstall_entry(L"DisplayVersion"));
}

}  // namespace
}  // namespace platform::windows
