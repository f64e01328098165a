#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::windows {

// The WebView2 runtime's release channels, in the order they are searched.
enum class RuntimeChannel { Stable, Beta, Dev, Canary };

// What the runtime lookup reads: the process environment, the registry and
// the disk. The real sources are make_runtime_sources(); tests give their own.
class RuntimeSources {
 public:
  enum class Hive { Machine, User };

  virtual ~RuntimeSources() = default;
  // The variable's value; none when it is unset or empty.
  virtual std::optional<std::wstring> environment(const std::wstring& name) const = 0;
  // A text (or number, as decimal text) value; none when it is missing.
  virtual std::optional<std::wstring> registry(Hive hive, const std::wstring& key,
                                               const std::wstring& value) const = 0;
  virtual bool file_exists(const std::filesystem::path& path) const = 0;
  // The running program's full path; its file name names the policy values.
  virtual std::filesystem::path program_path() const = 0;
};

std::unique_ptr<RuntimeSources> make_runtime_sources();

// What the program asks for; the environment and the policies may override it.
struct RuntimeRequest {
  std::wstring user_data_folder;
  std::wstring browser_arguments;
};

// The runtime to start and how.
struct RuntimeChoice {
  // <runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll
  std::filesystem::path client_dll;
  // kInstalledRuntime, or kFixedVersionRuntime for a folder named by the
  // environment or a policy.
  int runtime_type = 0;
  // The channel an installed runtime was found under.
  std::optional<RuntimeChannel> channel;
  std::wstring user_data_folder;
  std::wstring browser_arguments;
};

// The lookup the WebView2 loader does, in its order:
// - the browser folder: WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, else the policy
//   BrowserExecutableFolder; relative to the program's folder when relative;
// - else the installed runtimes, per channel (stable, beta, dev, canary; the
//   other way round when WEBVIEW2_RELEASE_CHANNEL_PREFERENCE, else the policy
//   ReleaseChannelPreference, is 1), each in the machine's EdgeUpdate
//   ClientState key of the channel before the user's, value "EBWebView";
// - the data folder: WEBVIEW2_USER_DATA_FOLDER, else the policy
//   UserDataFolder, else the request's;
// - the arguments: the request's, then WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS,
//   else the policy AdditionalBrowserArguments, after a blank.
// A policy is a value under Software\Policies\Microsoft\Edge\WebView2\<name>,
// in the machine's hive before the user's, named by the program's file name,
// else "*" (never "*" for the data folder).
// S_OK, or HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when no runtime is there.
HRESULT find_runtime(const RuntimeSources& sources, const RuntimeRequest& request,
                     RuntimeChoice& choice);

}  // namespace platform::windows
