/*
 * Decides which WebView2 runtime to start and with what folder and arguments, reading the system
 * only through RuntimeSources. find_runtime settles the client DLL first, from a named folder or
 * from installed_runtime, and only then fills in the data folder and arguments. Each override goes
 * through setting, which asks the environment and falls back to policy.
 */
#include "src/platform/windows/webview2_runtime.h"

#include <array>

#include "src/platform/windows/webview2.h"

namespace platform::windows {
namespace {

using Hive = RuntimeSources::Hive;

// The trailing backslash matters here and in kClientState: the policy name or client id is
// appended directly.
constexpr wchar_t kPolicies[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr wchar_t kClientState[] = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
constexpr wchar_t kClientDll[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

struct Channel {
  RuntimeChannel channel;
  const wchar_t* client_id;
};

// The EdgeUpdate client of each channel's runtime, in search order.
constexpr std::array<Channel, 4> kChannels = {{
    {RuntimeChannel::Stable, L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {RuntimeChannel::Beta, L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
    {RuntimeChannel::Dev, L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
    {RuntimeChannel::Canary, L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
}};

// Whether a policy lookup may fall back to the "*" value, which applies to programs not named
// themselves.
enum class Wildcard { Allowed, Refused };

// For C:\App\tool.exe the order is machine "tool.exe", machine "*", user "tool.exe", user "*". A
// machine-wide "*" therefore beats a user value naming the program. An empty value counts as
// missing and the search goes on.
std::optional<std::wstring> policy(const RuntimeSources& sources, const wchar_t* name,
                                   Wildcard wildcard) {
  const std::wstring key = std::wstring(kPolicies) + name;
  const std::wstring program = sources.program_path().filename().wstring();
  for (Hive hive : {Hive::Machine, Hive::User}) {
    if (auto value = sources.registry(hive, key, program); value && !value->empty()) return value;
    if (wildcard == Wildcard::Refused) continue;
    if (auto value = sources.registry(hive, key, L"*"); value && !value->empty()) return value;
  }
  return std::nullopt;
}

// The environment variable, else the policy.
std::optional<std::wstring> setting(const RuntimeSources& sources, const wchar_t* variable,
                                    const wchar_t* policy_name, Wildcard wildcard) {
  if (auto value = sources.environment(variable)) return value;
  return policy(sources, policy_name, wildcard);
}

// Writes to `choice` only on a hit. The channel is the outer loop, so a stable runtime in the
// user's hive is preferred to a beta one in the machine's.
HRESULT installed_runtime(const RuntimeSources& sources, bool reversed, RuntimeChoice& choice) {
  for (std::size_t i = 0; i < kChannels.size(); ++i) {
    // With four channels, reversed maps i = 0 to index 3, Canary, and i = 3 to index 0, Stable.
    const Channel& channel = kChannels[reversed ? kChannels.size() - 1 - i : i];
    for (Hive hive : {Hive::Machine, Hive::User}) {
      auto folder =
          sources.registry(hive, std::wstring(kClientState) + channel.client_id, L"EBWebView");
      if (!folder || folder->empty()) continue;
      auto dll = std::filesystem::path(*folder) / kClientDll;
      // A registry entry whose DLL is not on disk is passed over, and the search continues with
      // the next hive or channel.
      if (!sources.file_exists(dll)) continue;
      choice.client_dll = std::move(dll);
      choice.runtime_type = kInstalledRuntime;
      choice.channel = channel.channel;
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

}  // namespace

HRESULT find_runtime(const RuntimeSources& sources, const RuntimeRequest& request,
                     RuntimeChoice& choice) {
  // Clears what an earlier call left, such as a channel that a named folder would not overwrite.
  choice = {};
  if (auto folder = setting(sources, L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                            L"BrowserExecutableFolder", Wildcard::Allowed)) {
    std::filesystem::path runtime(*folder);
    // With the program at C:\App\tool.exe, "runtime" becomes C:\App\runtime.
    if (runtime.is_relative()) runtime = sources.program_path().parent_path() / runtime;
    choice.client_dll = runtime / kClientDll;
    // A named folder without the DLL ends the lookup; installed runtimes are not tried in its
    // place.
    if (!sources.file_exists(choice.client_dll)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    choice.runtime_type = kFixedVersionRuntime;
  } else {
    auto preference = setting(sources, L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
                              L"ReleaseChannelPreference", Wildcard::Allowed);
    // An unset preference compares unequal to "1" and keeps the normal order, as does any other
    // text.
    if (HRESULT found = installed_runtime(sources, preference == L"1", choice); FAILED(found))
      return found;
  }

  choice.user_data_folder =
      setting(sources, L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder", Wildcard::Refused)
          .value_or(request.user_data_folder);
  choice.browser_arguments = request.browser_arguments;
  if (auto more = setting(sources, L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
                          L"AdditionalBrowserArguments", Wildcard::Allowed)) {
    // The blank goes in only between two parts: "--a" and "--b" give "--a --b", while an empty
    // request gives just "--b".
    if (!choice.browser_arguments.empty()) choice.browser_arguments += L' ';
    choice.browser_arguments += *more;
  }
  return S_OK;
}

}  // namespace platform::windows
