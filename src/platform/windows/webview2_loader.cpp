/*
 * Turns a RuntimeRequest into a started WebView2 environment or into a version text. Both entry
 * points first run find_runtime over newly made real sources and hand its failure back unchanged,
 * so they follow one lookup and differ only in what they do with the client DLL it names. One
 * loads that DLL and passes it the options and the handler; the other reads the version resource
 * from the file.
 */
#include "src/platform/windows/webview2_loader.h"

#include "src/platform/windows/webview2_options.h"

namespace platform::windows {
namespace {

// The file version of the DLL as "a.b.c.d".
HRESULT file_version(const std::filesystem::path& file, std::wstring& version) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return HRESULT_FROM_WIN32(GetLastError());
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
    return HRESULT_FROM_WIN32(GetLastError());
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The backslash asks for the root block, the fixed version data. `info` then points into `data`,
  // so `data` must stay alive and unchanged until the parts are read.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Each DWORD packs two 16-bit parts, high word first: 0x00790000 and 0x08E50004 give
  // "121.0.2277.4".
  version = std::to_wstring(HIWORD(info->dwFileVersionMS)) + L'.' +
            std::to_wstring(LOWORD(info->dwFileVersionMS)) + L'.' +
            std::to_wstring(HIWORD(info->dwFileVersionLS)) + L'.' +
            std::to_wstring(LOWORD(info->dwFileVersionLS));
  return S_OK;
}

// Null means no suffix: a stable runtime is shown by its bare version.
const wchar_t* channel_name(RuntimeChannel channel) {
  switch (channel) {
    case RuntimeChannel::Beta:
      return L"beta";
    case RuntimeChannel::Dev:
      return L"dev";
    case RuntimeChannel::Canary:
      return L"canary";
    case RuntimeChannel::Stable:
      break;
  }
  return nullptr;
}

}  // namespace

HRESULT create_webview2_environment(
    const RuntimeRequest& request,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  RuntimeChoice choice;
  if (HRESULT found = find_runtime(*make_runtime_sources(), request, choice); FAILED(found))
    return found;

  auto options = EnvironmentOptions::make();
  options->put_AdditionalBrowserArguments(choice.browser_arguments.c_str());
  options->put_TargetCompatibleBrowserVersion(kTargetRuntimeVersion);

  // The altered search path makes Windows look for the DLL's own dependencies in the DLL's folder
  // instead of the program's.
  HMODULE client =
      LoadLibraryExW(choice.client_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!client) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateWebViewEnvironmentInternal>(
      reinterpret_cast<void*>(GetProcAddress(client, kCreateEnvironmentExport)));
  // Stays the result when the DLL lacks the export, so that case too passes through FreeLibrary.
  HRESULT created = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (create) {
    created = create(true, choice.runtime_type,
                     choice.user_data_folder.empty() ? nullptr : choice.user_data_folder.c_str(),
                     static_cast<ICoreWebView2EnvironmentOptions*>(options.get()), handler);
  }
  FreeLibrary(client);
  return created;
}

HRESULT available_webview2_version(const RuntimeRequest& request, std::wstring& version) {
  RuntimeChoice choice;
  if (HRESULT found = find_runtime(*make_runtime_sources(), request, choice); FAILED(found))
    return found;
  if (HRESULT read = file_version(choice.client_dll, version); FAILED(read)) return read;
  // A runtime from a named folder has no channel, so its version gets no suffix either.
  if (choice.channel) {
    if (const wchar_t* name = channel_name(*choice.channel)) version += std::wstring(L" ") + name;
  }
  return S_OK;
}

}  // namespace platform::windows
