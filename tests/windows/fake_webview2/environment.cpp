// The runtime's entry point, its environment and the controller of a view.
#include <windows.h>

#include "tests/windows/fake_webview2/journal.h"
#include "tests/windows/fake_webview2/ui_queue.h"
#include "tests/windows/fake_webview2/webview.h"

namespace fake_webview2 {
namespace {

// FAKE_WEBVIEW2_FAIL names the creation that fails.
bool fails(const wchar_t* step) {
  wchar_t value[64];
  // On success n leaves out the terminator; for a value too long it is the size needed, which is
  // at least 64. So the two bounds reject a variable that is unset, empty or too long before the
  // buffer is read.
  const DWORD n = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_FAIL", value, 64);
  return n > 0 && n < 64 && std::wstring(value, n) == step;
}

std::wstring option_text(
    IUnknown* options,
    HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*read)(LPWSTR*)) {
  auto held = ComPtr<IUnknown>::share(options).query<ICoreWebView2EnvironmentOptions>();
  if (!held) return L"<none>";
  LPWSTR text = nullptr;
  ((*held).*read)(&text);
  return take_co_text(text);
}

}  // namespace

HRESULT Controller::put_IsVisible(BOOL visible) {
  // The value goes into the journal only; the controller keeps no visibility of its own.
  record(L"put_IsVisible " + text_of(visible));
  return S_OK;
}
HRESULT Controller::put_Bounds(RECT bounds) {
  record(L"put_Bounds " + std::to_wstring(bounds.left) + L" " + std::to_wstring(bounds.top) + L" " +
         std::to_wstring(bounds.right) + L" " + std::to_wstring(bounds.bottom));
  return S_OK;
}
HRESULT Controller::MoveFocus(int reason) {
  record(L"MoveFocus " + std::to_wstring(reason));
  return S_OK;
}
// Leaves no journal line, so a test cannot see these calls.
HRESULT Controller::NotifyParentWindowPositionChanged() {
  return S_OK;
}
HRESULT Controller::Close() {
  record(L"Close");
  if (m_view) m_view->close();
  // Another controller may have made a newer view since. The current view is cleared only if it is
  // still this one, so closing an old controller does not take the newer view from the hooks.
  if (current_view().get() == m_view.get()) set_current_view({});
  return S_OK;
}
// The ComPtr is copied and the copy released to the caller, who gets a reference of its own while
// the controller keeps m_view.
HRESULT Controller::get_CoreWebView2(ICoreWebView2** view) {
  if (!view) return E_POINTER;
  *view = static_cast<ICoreWebView2*>(ComPtr<WebView>(m_view).release());
  return S_OK;
}
HRESULT Controller::put_DefaultBackgroundColor(WebViewColor color) {
  record(L"put_DefaultBackgroundColor " + std::to_wstring(color.alpha) + L" " +
         std::to_wstring(color.red) + L" " + std::to_wstring(color.green) + L" " +
         std::to_wstring(color.blue));
  return S_OK;
}

// S_OK means only that the request was taken. The outcome, good or bad, reaches the handler from
// the work given to post_to_ui.
HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!handler || !IsWindow(parent)) return E_INVALIDARG;
  record(L"CreateCoreWebView2Controller");
  post_to_ui([handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(
                  handler)] {
    // The variable is read when the posted work runs, so its value at that moment decides, not the
    // one at the call.
    if (fails(L"controller")) {
      handler->Invoke(E_FAIL, nullptr);
      return;
    }
    auto view = ComPtr<WebView>::adopt(new WebView());
    // The view is made current before the handler runs, so a hook called from inside the handler
    // already finds it.
    set_current_view(view);
    auto controller = ComPtr<Controller>::adopt(new Controller(view));
    // The local ComPtr lets go of the controller after this call, so a handler that wants to keep
    // it must take its own reference.
    handler->Invoke(S_OK, controller.get());
  });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = co_text_copy(L"131.0.2903.70");
  return S_OK;
}

}  // namespace fake_webview2

using namespace fake_webview2;

// What the runtime's client DLL exports for the loader. Like the real one, it
// keeps itself loaded: the loader lets the DLL go as soon as this returns.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // The function's own address tells Windows which module to look up, so the DLL need not know the
  // name it was loaded under. The pin matters because the work posted below runs code of this DLL
  // after the function has returned.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&CreateWebViewEnvironmentWithOptionsInternal),
                     &self);
  if (!handler) return E_POINTER;
  start_ui_queue();
  // Written at the request, so the line is there even when the creation is then made to fail.
  record(
      L"CreateWebViewEnvironment runtime=" + std::to_wstring(runtime_type) + L" data=" +
      (user_data_folder ? user_data_folder : L"<none>") + L" arguments=" +
      option_text(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments) +
      L" target=" +
      option_text(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion));
  post_to_ui([handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(
                  handler)] {
    if (fails(L"environment")) {
      handler->Invoke(E_FAIL, nullptr);
      return;
    }
    auto environment = ComPtr<Environment>::adopt(new Environment());
    handler->Invoke(S_OK, environment.get());
  });
  return S_OK;
}
