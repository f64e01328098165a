/*
 * Holds the environment options behind one mutex, which the getters and setters take for each
 * access. The text properties all go through read and write, so null handling, locking and copying
 * are settled there once; the single sign-on flag does the same for itself.
 */
#include "src/platform/windows/webview2_options.h"

namespace platform::windows {

HRESULT EnvironmentOptions::read(const std::wstring& field, LPWSTR* value) const {
  if (!value) return E_POINTER;
  // The copy is made under the lock, since a concurrent write could otherwise replace the string's
  // storage halfway through.
  std::lock_guard lock(m_mutex);
  *value = co_text_copy(field);
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT EnvironmentOptions::write(std::wstring& field, LPCWSTR value) {
  std::lock_guard lock(m_mutex);
  // Null needs its own case because assigning a null pointer to a std::wstring is undefined.
  field = value ? value : L"";
  return S_OK;
}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return read(m_arguments, value);
}

HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  return write(m_arguments, value);
}

HRESULT EnvironmentOptions::get_Language(LPWSTR* value) {
  return read(m_language, value);
}

HRESULT EnvironmentOptions::put_Language(LPCWSTR value) {
  return write(m_language, value);
}

HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return read(m_target_version, value);
}

HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  return write(m_target_version, value);
}

HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (!allow) return E_POINTER;
  std::lock_guard lock(m_mutex);
  *allow = m_single_sign_on;
  return S_OK;
}

HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  std::lock_guard lock(m_mutex);
  m_single_sign_on = allow;
  return S_OK;
}

}  // namespace platform::windows
