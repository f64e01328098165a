// The runtime lookup the WebView2 loader does: which runtime, which data
// folder and which browser arguments, from the environment and the policies.
#include "src/platform/windows/webview2_runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "src/platform/windows/webview2.h"

namespace platform::windows {
namespace {

using Hive = RuntimeSources::Hive;

constexpr wchar_t kPolicy[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr wchar_t kStable[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kBeta[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr wchar_t kCanary[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
constexpr wchar_t kDll[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

struct Value {
  Hive hive;
  std::wstring key;
  std::wstring name;
  std::wstring data;
};

class TableSources final : public RuntimeSources {
 public:
  std::map<std::wstring, std::wstring> variables;
  std::vector<Value> values;
  std::set<std::wstring> files;

  std::optional<std::wstring> environment(const std::wstring& name) const override {
    auto it = variables.find(name);
    if (it == variables.end() || it->second.empty()) return std::nullopt;
    return it->second;
  }
  std::optional<std::wstring> registry(Hive hive, const std::wstring& key,
                                       const std::wstring& name) const override {
    for (const auto& value : values)
      if (value.hive == hive && value.key == key && value.name == name) return value.data;
    return std::nullopt;
  }
  bool file_exists(const std::filesystem::path& path) const override {
    return files.count(path.wstring()) > 0;
  }
  std::filesystem::path program_path() const override {
    return L"C:\\Program Files\\Velmo Quillanthorpe\\velmo-quillanthorpe.exe";
  }
};

struct Case {
  const char* name;
  std::map<std::wstring, std::wstring> variables;
  std::vector<Value> values;
  std::vector<std::wstring> runtimes;  // folders holding a client DLL
  HRESULT result;
  std::wstring folder = {};  // of the chosen DLL
  int type = kFixedVersionRuntime;
  std::optional<RuntimeChannel> channel = {};
};

TEST(WebView2RuntimeLookup, FindsTheRuntimeTheLoaderWould) {
  const HRESULT kMissing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const std::wstring program = L"velmo-quillanthorpe.exe";
  const Case cases[] = {
      {"the variable names the folder",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\runtime"}},
       {},
       {L"D:\\runtime"},
       S_OK,
       L"D:\\runtime"},
      {"a relative folder lies beside the program",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"runtime"}},
       {},
       {L"C:\\Program Files\\Velmo Quillanthorpe\\runtime"},
       S_OK,
       L"C:\\Program Files\\Velmo Quillanthorpe\\runtime"},
      {"a named folder without the runtime is no runtime, whatever is installed",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\empty"}},
       {{Hive::Machine, kStable, L"EBWebView", L"C:\\Edge"}},
       {L"C:\\Edge"},
       kMissing},
      {"the variable comes before the policy",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\runtime"}},
       {{Hive::Machine, std::wstring(kPolicy) + L"BrowserExecutableFolder", program,
         L"E:\\policy"}},
       {L"D:\\runtime", L"E:\\policy"},
       S_OK,
       L"D:\\runtime"},
      {"the machine's policy for this program",
       {},
       {{Hive::Machine, std::wstring(kPolicy) + L"BrowserExecutableFolder", program,
         L"E:\\machine"},
        {Hive::User, std::wstring(kPolicy) + L"BrowserExecutableFolder", program, L"E:\\user"}},
       {L"E:\\machine", L"E:\\user"},
       S_OK,
       L"E:\\machine"},
      {"the user's policy for every program",
       {},
       {{Hive::User, std::wstring(kPolicy) + L"BrowserExecutableFolder", L"*", L"E:\\user"},
        {Hive::User, std::wstring(kPolicy) + L"BrowserExecutableFolder", L"other.exe",
         L"E:\\other"}},
       {L"E:\\user", L"E:\\other"},
       S_OK,
       L"E:\\user"},
      {"the stable runtime installed for the machine before the user's",
       {},
       {{Hive::User, kStable, L"EBWebView", L"C:\\User"},
        {Hive::Machine, kStable, L"EBWebView", L"C:\\Machine"}},
       {L"C:\\User", L"C:\\Machine"},
       S_OK,
       L"C:\\Machine",
       kInstalledRuntime,
       RuntimeChannel::Stable},
      {"stable before a preview channel",
       {},
       {{Hive::Machine, kBeta, L"EBWebView", L"C:\\Beta"},
        {Hive::User, kStable, L"EBWebView", L"C:\\Stable"}},
       {L"C:\\Beta", L"C:\\Stable"},
       S_OK,
       L"C:\\Stable",
       kInstalledRuntime,
       RuntimeChannel::Stable},
      {"a registered folder without the runtime is passed over",
       {},
       {{Hive::Machine, kStable, L"EBWebView", L"C:\\Gone"},
        {Hive::User, kBeta, L"EBWebView", L"C:\\Beta"}},
       {L"C:\\Beta"},
       S_OK,
       L"C:\\Beta",
       kInstalledRuntime,
       RuntimeChannel::Beta},
      {"the preference 1 searches from canary",
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}},
       {{Hive::Machine, kStable, L"EBWebView", L"C:\\Stable"},
        {Hive::User, kCanary, L"EBWebView", L"C:\\Canary"}},
       {L"C:\\Stable", L"C:\\Canary"},
       S_OK,
       L"C:\\Canary",
       kInstalledRuntime,
       RuntimeChannel::Canary},
      {"the preference by policy",
       {},
       {{Hive::Machine, std::wstring(kPolicy) + L"ReleaseChannelPreference", L"*", L"1"},
        {Hive::Machine, kStable, L"EBWebView", L"C:\\Stable"},
        {Hive::Machine, kBeta, L"EBWebView", L"C:\\Beta"}},
       {L"C:\\Stable", L"C:\\Beta"},
       S_OK,
       L"C:\\Beta",
       kInstalledRuntime,
       RuntimeChannel::Beta},
      {"the variable's preference 0 overrides the policy's 1",
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0"}},
       {{Hive::Machine, std::wstring(kPolicy) + L"ReleaseChannelPreference", program, L"1"},
        {Hive::Machine, kStable, L"EBWebView", L"C:\\Stable"},
        {Hive::Machine, kBeta, L"EBWebView", L"C:\\Beta"}},
       {L"C:\\Stable", L"C:\\Beta"},
       S_OK,
       L"C:\\Stable",
       kInstalledRuntime,
       RuntimeChannel::Stable},
      {"nothing installed", {}, {}, {}, kMissing},
  };
  for (const Case& c : cases) {
    TableSources sources;
    sources.variables = c.variables;
    sources.values = c.values;
    for (const auto& folder : c.runtimes) sources.files.insert(folder + kDll);
    RuntimeChoice choice;
    EXPECT_EQ(find_runtime(sources, {}, choice), c.result) << c.name;
    if (c.result != S_OK) continue;
    EXPECT_EQ(choice.client_dll.wstring(), c.folder + kDll) << c.name;
    EXPECT_EQ(choice.runtime_type, c.type) << c.name;
    EXPECT_EQ(choice.channel, c.channel) << c.name;
  }
}

struct SettingCase {
  const char* name;
  std::map<std::wstring, std::wstring> variables;
  std::vector<Value> values;
  RuntimeRequest request;
  std::wstring data_folder;
  std::wstring arguments;
};

TEST(WebView2RuntimeLookup, TheDataFolderAndArgumentsFollowTheVariablesAndPolicies) {
  const std::wstring program = L"velmo-quillanthorpe.exe";
  const std::wstring data = std::wstring(kPolicy) + L"UserDataFolder";
  const std::wstring arguments = std::wstring(kPolicy) + L"AdditionalBrowserArguments";
  const RuntimeRequest ours{L"C:\\Users\\u\\AppData\\Local\\app\\EBWebView", L"--ours"};
  const SettingCase cases[] = {
      {"the program's own", {}, {}, ours, ours.user_data_folder, L"--ours"},
      {"the variables",
       {{L"WEBVIEW2_USER_DATA_FOLDER", L"D:\\data"},
        {L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--theirs --more"}},
       {{Hive::Machine, data, program, L"E:\\policy"}},
       ours,
       L"D:\\data",
       L"--ours --theirs --more"},
      {"the policies for this program",
       {},
       {{Hive::User, data, program, L"E:\\policy"}, {Hive::User, arguments, program, L"--policy"}},
       ours,
       L"E:\\policy",
       L"--ours --policy"},
      {"a data folder for every program is not taken; arguments for every program are",
       {},
       {{Hive::Machine, data, L"*", L"E:\\shared"}, {Hive::Machine, arguments, L"*", L"--all"}},
       ours,
       ours.user_data_folder,
       L"--ours --all"},
      {"arguments alone need no blank in front",
       {{L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--theirs"}},
       {},
       {},
       L"",
       L"--theirs"},
  };
  for (const SettingCase& c : cases) {
    TableSources sources;
    sources.variables = c.variables;
    sources.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"D:\\runtime";
    sources.values = c.values;
    sources.files.insert(std::wstring(L"D:\\runtime") + kDll);
    RuntimeChoice choice;
    ASSERT_EQ(find_runtime(sources, c.request, choice), S_OK) << c.name;
    EXPECT_EQ(choice.user_data_folder, c.data_folder) << c.name;
    EXPECT_EQ(choice.browser_arguments, c.arguments) << c.name;
  }
}

}  // namespace
}  // namespace platform::windows
