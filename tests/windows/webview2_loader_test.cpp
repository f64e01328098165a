// The shell's own WebView2 loader against the fake runtime: found through the
// variable, the policy and the installed runtimes' registry keys, started
// through its export, and kept loaded by itself.
#include "src/platform/windows/webview2_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/windows/com_object.h"
#include "tests/windows/support/fake_runtime.h"

namespace platform::windows {
namespace {

using testing::HasSubstr;
using testing_windows::fake_runtime_folder;
using testing_windows::FakeRuntime;
using testing_windows::pump_until;

constexpr wchar_t kFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
constexpr wchar_t kPolicies[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2";
constexpr wchar_t kClientState[] = L"Software\\Microsoft\\EdgeUpdate\\ClientState";
constexpr wchar_t kStableClient[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kBetaClient[] = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";

void set_user_value(const std::wstring& key, const std::wstring& name, const std::wstring& data) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, data.c_str(),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::wstring this_program_name() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).filename().wstring();
}

// The registry and variables of the runtime lookup, cleared before and after.
class WebView2Loader : public testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const wchar_t* name :
         {kFolderVariable, L"WEBVIEW2_USER_DATA_FOLDER", L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"})
      SetEnvironmentVariableW(name, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, kPolicies);
    RegDeleteTreeW(HKEY_CURRENT_USER, kClientState);
  }

  // Makes an environment and runs the loop until its completion arrives.
  ComPtr<ICoreWebView2Environment> create(const RuntimeRequest& request) {
    auto done = std::make_shared<std::pair<bool, ComPtr<ICoreWebView2Environment>>>();
    const HRESULT started = create_webview2_environment(
        request,
        Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                 ICoreWebView2Environment*>::make([done](HRESULT, ICoreWebView2Environment* made) {
          done->first = true;
          done->second = ComPtr<ICoreWebView2Environment>::share(made);
          return S_OK;
        }).get());
    EXPECT_EQ(started, S_OK);
    EXPECT_TRUE(pump_until([&] { return done->first; }));
    return done->second;
  }
};

TEST_F(WebView2Loader, WithoutARuntimeGivesTheLoadersFileNotFound) {
  std::wstring version;
  EXPECT_EQ(available_webview2_version({}, version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  auto handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                          ICoreWebView2Environment*>::make([](HRESULT, ICoreWebView2Environment*) {
    ADD_FAILURE() << "no environment can be made";
    return S_OK;
  });
  EXPECT_EQ(create_webview2_environment({}, handler.get()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(WebView2Loader, TheVariablesRuntimeIsStartedWithTheRequestAndStaysLoaded) {
  SetEnvironmentVariableW(kFolderVariable, fake_runtime_folder().c_str());
  SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--theirs");
  std::wstring version;
  ASSERT_EQ(available_webview2_version({}, version), S_OK);
  EXPECT_EQ(version, L"131.0.2903.70");

  auto environment = create({L"C:\\data\\EBWebView", L"--ours"});
  ASSERT_TRUE(environment);
  // The loader let the DLL go after the export returned: the runtime's objects
  // still work because it keeps itself loaded.
  LPWSTR reported = nullptr;
  EXPECT_EQ(environment->get_BrowserVersionString(&reported), S_OK);
  EXPECT_EQ(take_co_text(reported), L"131.0.2903.70");
  const auto fake = FakeRuntime::attach();
  EXPECT_THAT(fake.lines(L"CreateWebViewEnvironment"),
              testing::Contains(std::wstring(L"CreateWebViewEnvironment runtime=1 "
                                             L"data=C:\\data\\EBWebView arguments=--ours "
                                             L"--theirs target=") +
                                kTargetRuntimeVersion));
}

TEST_F(WebView2Loader, TheProgramsPoliciesNameTheFolderTheDataAndTheArguments) {
  const std::wstring program = this_program_name();
  set_user_value(std::wstring(kPolicies) + L"\\BrowserExecutableFolder", program,
                 fake_runtime_folder());
  set_user_value(std::wstring(kPolicies) + L"\\UserDataFolder", program, L"C:\\policy-data");
  set_user_value(std::wstring(kPolicies) + L"\\AdditionalBrowserArguments", L"*", L"--policy");
  ASSERT_TRUE(create({L"C:\\ours", L""}));
  const auto fake = FakeRuntime::attach();
  EXPECT_THAT(fake.lines(L"CreateWebViewEnvironment").back(),
              HasSubstr(L"runtime=1 data=C:\\policy-data arguments=--policy "));
}

TEST_F(WebView2Loader, AnInstalledRuntimeIsFoundThroughItsChannelsKey) {
  const std::wstring runtime = fake_runtime_folder();
  set_user_value(std::wstring(kClientState) + L"\\" + kBetaClient, L"EBWebView", runtime);
  std::wstring version;
  ASSERT_EQ(available_webview2_version({}, version), S_OK);
  EXPECT_EQ(version, L"131.0.2903.70 beta");

  set_user_value(std::wstring(kClientState) + L"\\" + kStableClient, L"EBWebView", runtime);
  ASSERT_EQ(available_webview2_version({}, version), S_OK);
  EXPECT_EQ(version, L"131.0.2903.70");
  ASSERT_TRUE(create({}));
  EXPECT_THAT(FakeRuntime::attach().lines(L"CreateWebViewEnvironment").back(),
              HasSubstr(L"runtime=0 data=<none>"));
}

}  // namespace
}  // namespace platform::windows
