#pragma once

#include <mutex>
#include <string>

#include "src/platform/windows/com_object.h"
#include "src/platform/windows/webview2.h"

namespace platform::windows {

// The options a WebView2 environment is made with, as the runtime reads them
// back: browser arguments, language, the lowest runtime version wanted and
// single sign-on. Texts are handed out as copies the runtime frees.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  static ComPtr<EnvironmentOptions> make() {
    return ComPtr<EnvironmentOptions>::adopt(new EnvironmentOptions());
  }

  STDMETHODIMP get_AdditionalBrowserArguments(LPWSTR* value) override;
  STDMETHODIMP put_AdditionalBrowserArguments(LPCWSTR value) override;
  STDMETHODIMP get_Language(LPWSTR* value) override;
  STDMETHODIMP put_Language(LPCWSTR value) override;
  STDMETHODIMP get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  STDMETHODIMP put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  STDMETHODIMP get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  STDMETHODIMP put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

 private:
  EnvironmentOptions() = default;
  HRESULT read(const std::wstring& field, LPWSTR* value) const;
  HRESULT write(std::wstring& field, LPCWSTR value);

  mutable std::mutex m_mutex;
  std::wstring m_arguments;
  std::wstring m_language;
  std::wstring m_target_version;
  BOOL m_single_sign_on = FALSE;
};

}  // namespace platform::windows
