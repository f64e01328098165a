/*
 * Declares the COM objects that stand in for WebView2's in tests, and the handler list that
 * carries their events. For an event the view builds one argument object, passes it to the
 * registered handlers in turn through Handlers::fire, then reads what they left in it, such as a
 * cancel flag, a permission state or a response. An argument object that takes an answer therefore
 * starts with the one that stands when no handler speaks. Macros fill in the interface methods the
 * fake does without, since a class with a pure virtual left over cannot be created.
 */
#pragma once

// The fake runtime's objects: an environment, its controller and view, the
// view's settings and subframes, and the argument objects of its events.
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/platform/windows/com_object.h"
#include "src/platform/windows/webview2.h"
#include "tests/windows/fake_webview2/journal.h"

namespace platform::windows {
// Opaque to the shell, which never reads it; the fake must still hand one over.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
  // A COM caller reaches these by their position after IUnknown's three methods, so their order is
  // part of the interface.
  STDMETHOD(get_IsErrorPage)(BOOL* error_page) PURE;
  STDMETHOD(get_NavigationId)(UINT64* id) PURE;
};
}  // namespace platform::windows

namespace fake_webview2 {

using namespace platform::windows;

// What the fake has no use for answers E_NOTIMPL.
#define FAKE_NOT_USED(signature)    \
  STDMETHODIMP signature override { \
    return E_NOTIMPL;               \
  }
// Two steps, so that an argument is fully expanded before L is pasted to it: "IsScriptEnabled"
// becomes the single token L"IsScriptEnabled".
#define FAKE_WIDE_TEXT(text) L##text
#define FAKE_WIDE(text) FAKE_WIDE_TEXT(text)
// Refuses both halves of an event. The handler type is fixed as IUnknown*, and override demands an
// exact match, so this fits only events whose interface declares its handler that way.
#define FAKE_EVENT_NOT_USED(name)                            \
  STDMETHODIMP add_##name(IUnknown*, EventToken*) override { \
    return E_NOTIMPL;                                        \
  }                                                          \
  STDMETHODIMP remove_##name(EventToken) override {          \
    return E_NOTIMPL;                                        \
  }

std::wstring text_of(BOOL value);

// Who started a navigation or a new window: the user's click or key, or a
// script (a redirect, a meta refresh) on its own.
enum class Starter { User, Script };

// The handlers of one event, called in the order they were added.
template <typename Handler>
class Handlers {
 public:
  // Tokens count up from 1 and are not reused: after 1 and 2 are given out, removing 1 and adding
  // again gives 3, so a stale token cannot take out a newer handler. A null handler or token is
  // refused before the counter moves.
  HRESULT add(Handler* handler, EventToken* token) {
    if (!handler || !token) return E_INVALIDARG;
    token->value = ++m_next;
    // The list takes a reference of its own, so the caller may release the handler straight after
    // adding it.
    m_list.emplace_back(m_next, ComPtr<Handler>::share(handler));
    return S_OK;
  }
  // A token that matches nothing still gives S_OK, so removing twice does no harm. Tokens are
  // unique only within one list: two events can both have a handler with token 1.
  HRESULT remove(EventToken token) {
    std::erase_if(m_list, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  // What each Invoke returns is dropped, so a handler that fails does not keep the later ones from
  // running. The view passes raw pointers here, so the caller must hold the argument object until
  // this returns.
  template <typename... Args>
  void fire(Args... args) const {
    // The copy holds references too. A handler removed during the round, even by clear(), still
    // runs in it if its turn is to come, and one added during the round waits for the next fire.
    const auto handlers = m_list;  // a handler may add or remove handlers
    for (const auto& entry : handlers) entry.second->Invoke(args...);
  }
  // Leaves the counter alone, so tokens given out before a clear cannot name a handler added after
  // it.
  void clear() { m_list.clear(); }

 private:
  // The last token given out. It is raised before use, so 0 is not a token of any handler.
  std::int64_t m_next = 0;
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> m_list;
};

// Serves the main page's navigations and the subframes' alike. The flag starts FALSE, so a
// navigation that no handler stops goes ahead, and the view asks cancelled() only once the last
// handler has returned.
class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationArgs(std::wstring uri, Starter starter) : m_uri(std::move(uri)), m_starter(starter) {}
  bool cancelled() const { return m_cancel; }

  STDMETHODIMP get_Uri(LPWSTR* uri) override;
  STDMETHODIMP get_IsUserInitiated(BOOL* user) override;
  STDMETHODIMP get_IsRedirected(BOOL* redirected) override;
  FAKE_NOT_USED(get_RequestHeaders(IUnknown**))
  STDMETHODIMP get_Cancel(BOOL* cancel) override;
  STDMETHODIMP put_Cancel(BOOL cancel) override;
  STDMETHODIMP get_NavigationId(UINT64* id) override;

 private:
  std::wstring m_uri;
  Starter m_starter;
  BOOL m_cancel = FALSE;
};

// Works as NavigationArgs does, with "handled" as the answer. A handler cannot supply a view of
// its own for the window, because put_NewWindow is refused; it can only mark the request as dealt
// with or leave it.
class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  NewWindowArgs(std::wstring uri, Starter starter) : m_uri(std::move(uri)), m_starter(starter) {}
  bool handled() const { return m_handled; }

  STDMETHODIMP get_Uri(LPWSTR* uri) override;
  FAKE_NOT_USED(put_NewWindow(ICoreWebView2*))
  FAKE_NOT_USED(get_NewWindow(ICoreWebView2**))
  STDMETHODIMP put_Handled(BOOL handled) override;
  STDMETHODIMP get_Handled(BOOL* handled) override;
  STDMETHODIMP get_IsUserInitiated(BOOL* user) override;
  FAKE_NOT_USED(GetDeferral(IUnknown**))
  FAKE_NOT_USED(get_WindowFeatures(IUnknown**))

 private:
  std::wstring m_uri;
  Starter m_starter;
  BOOL m_handled = FALSE;
};

// Owns its copies of both texts, so a handler reads the address the message was posted from even
// if the view moves on meanwhile.
class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring json)
      : m_source(std::move(source)), m_json(std::move(json)) {}

  STDMETHODIMP get_Source(LPWSTR* source) override;
  STDMETHODIMP get_WebMessageAsJson(LPWSTR* json) override;
  FAKE_NOT_USED(TryGetWebMessageAsString(LPWSTR*))

 private:
  std::wstring m_source;
  std::wstring m_json;
};

// The state starts as kPermissionDefault, neither allowed nor denied, and that is what the hook
// gets back when no handler decides.
class PermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(int kind, std::wstring uri) : m_kind(kind), m_uri(std::move(uri)) {}
  int state() const { return m_state; }

  STDMETHODIMP get_Uri(LPWSTR* uri) override;
  STDMETHODIMP get_PermissionKind(int* kind) override;
  STDMETHODIMP get_IsUserInitiated(BOOL* user) override;
  STDMETHODIMP get_State(int* state) override;
  STDMETHODIMP put_State(int state) override;
  FAKE_NOT_USED(GetDeferral(IUnknown**))

 private:
  int m_kind;
  std::wstring m_uri;
  int m_state = kPermissionDefault;
};

// A handler can read the address and method but change nothing, since the setters are refused. The
// headers are refused as well, so a handler under test must do without them.
class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : m_uri(std::move(uri)) {}

  STDMETHODIMP get_Uri(LPWSTR* uri) override;
  FAKE_NOT_USED(put_Uri(LPCWSTR))
  STDMETHODIMP get_Method(LPWSTR* method) override;
  FAKE_NOT_USED(put_Method(LPCWSTR))
  FAKE_NOT_USED(get_Content(IStream**))
  FAKE_NOT_USED(put_Content(IStream*))
  FAKE_NOT_USED(get_Headers(IUnknown**))

 private:
  std::wstring m_uri;
};

// Complete once constructed, because the setters are refused. The stream is shared and not copied,
// so its read position is common to everyone who holds it. The headers stay as the one text they
// were given in; get_Headers is refused, and tests read them through headers().
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, std::wstring headers)
      : m_content(ComPtr<IStream>::share(content)),
        m_status(status),
        m_reason(std::move(reason)),
        m_headers(std::move(headers)) {}
  const std::wstring& headers() const { return m_headers; }
  std::string body() const;

  STDMETHODIMP get_Content(IStream** content) override;
  FAKE_NOT_USED(put_Content(IStream*))
  FAKE_NOT_USED(get_Headers(IUnknown**))
  STDMETHODIMP get_StatusCode(int* status) override;
  FAKE_NOT_USED(put_StatusCode(int))
  STDMETHODIMP get_ReasonPhrase(LPWSTR* reason) override;
  FAKE_NOT_USED(put_ReasonPhrase(LPCWSTR))

 private:
  ComPtr<IStream> m_content;
  int m_status;
  std::wstring m_reason;
  std::wstring m_headers;
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceArgs(std::wstring uri)
      : m_request(ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(std::move(uri)))) {}
  // Null when no handler set a response, and also when the one set is not of this fake's own
  // class. The pointer carries no reference, so use it only while this object still holds that
  // response.
  Response* response() const { return dynamic_cast<Response*>(m_response.get()); }

  STDMETHODIMP get_Request(ICoreWebView2WebResourceRequest** request) override;
  STDMETHODIMP get_Response(ICoreWebView2WebResourceResponse** response) override;
  STDMETHODIMP put_Response(ICoreWebView2WebResourceResponse* response) override;
  FAKE_NOT_USED(GetDeferral(IUnknown**))
  STDMETHODIMP get_ResourceContext(int* context) override;

 private:
  ComPtr<ICoreWebView2WebResourceRequest> m_request;
  ComPtr<ICoreWebView2WebResourceResponse> m_response;
};

// A download under way: it ends when a hook says so, with the path its
// starting handler left.
class DownloadOperation final : public ComObject<ICoreWebView2DownloadOperation> {
 public:
  // Completed when `reason` is kInterruptNone, else interrupted for it.
  void end(int reason, std::wstring path);

  FAKE_EVENT_NOT_USED(BytesReceivedChanged)
  FAKE_EVENT_NOT_USED(EstimatedEndTimeChanged)
  STDMETHODIMP add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                EventToken* token) override;
  STDMETHODIMP remove_StateChanged(EventToken token) override;
  FAKE_NOT_USED(get_Uri(LPWSTR*))
  FAKE_NOT_USED(get_ContentDisposition(LPWSTR*))
  FAKE_NOT_USED(get_MimeType(LPWSTR*))
  FAKE_NOT_USED(get_TotalBytesToReceive(INT64*))
  FAKE_NOT_USED(get_BytesReceived(INT64*))
  FAKE_NOT_USED(get_EstimatedEndTime(LPWSTR*))
  STDMETHODIMP get_ResultFilePath(LPWSTR* path) override;
  STDMETHODIMP get_State(int* state) override;
  STDMETHODIMP get_InterruptReason(int* reason) override;
  FAKE_NOT_USED(Cancel())
  FAKE_NOT_USED(Pause())
  FAKE_NOT_USED(Resume())
  FAKE_NOT_USED(get_CanResume(BOOL*))

 private:
  std::wstring m_path;
  // A new operation is in progress with no interrupt reason; only a later end() settles how it
  // came out.
  int m_state = kDownloadInProgress;
  int m_reason = kInterruptNone;
  // Held by the operation and not by the view, so WebView::close() does not drop these handlers.
  Handlers<ICoreWebView2StateChangedEventHandler> m_state_changed;
};

// Creates the operation along with the arguments, so handlers can subscribe to its state while the
// starting event is still running, and the hook can end it later. The path begins as the one the
// page offered.
class DownloadArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
 public:
  explicit DownloadArgs(std::wstring offered)
      : m_path(std::move(offered)),
        m_operation(ComPtr<DownloadOperation>::adopt(new DownloadOperation())) {}
  bool cancelled() const { return m_cancel; }
  const std::wstring& path() const { return m_path; }
  // Adds no reference. Keep these arguments, or a pointer of your own to the operation, until
  // end() has been called.
  DownloadOperation& operation() const { return *m_operation; }

  STDMETHODIMP get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override;
  STDMETHODIMP get_Cancel(BOOL* cancel) override;
  STDMETHODIMP put_Cancel(BOOL cancel) override;
  STDMETHODIMP get_ResultFilePath(LPWSTR* path) override;
  STDMETHODIMP put_ResultFilePath(LPCWSTR path) override;
  STDMETHODIMP get_Handled(BOOL* handled) override;
  STDMETHODIMP put_Handled(BOOL handled) override;
  FAKE_NOT_USED(GetDeferral(IUnknown**))

 private:
  std::wstring m_path;
  ComPtr<DownloadOperation> m_operation;
  BOOL m_cancel = FALSE;
  BOOL m_handled = FALSE;
};

// Has no state, as nothing about a load can be answered. The view fires it after taking on the new
// address and before the page makes its calls.
class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
 public:
  STDMETHODIMP get_IsErrorPage(BOOL* error_page) override;
  STDMETHODIMP get_NavigationId(UINT64* id) override;
};

// Has a message handler list of its own, separate from the view's. The host must therefore
// register on each frame as it is created, besides registering on the view.
class Frame final : public ComObject<ICoreWebView2Frame2> {
 public:
  explicit Frame(std::wstring source) : m_source(std::move(source)) {}
  void post_from_page(const std::wstring& json);

  STDMETHODIMP get_Name(LPWSTR* name) override;
  FAKE_EVENT_NOT_USED(NameChanged)
  FAKE_NOT_USED(AddHostObjectToScriptWithOrigins(LPCWSTR, VARIANT*, UINT32, LPCWSTR*))
  FAKE_NOT_USED(RemoveHostObjectFromScript(LPCWSTR))
  FAKE_EVENT_NOT_USED(Destroyed)
  STDMETHODIMP IsDestroyed(BOOL* destroyed) override;
  FAKE_EVENT_NOT_USED(NavigationStarting)
  FAKE_EVENT_NOT_USED(ContentLoading)
  FAKE_EVENT_NOT_USED(NavigationCompleted)
  FAKE_EVENT_NOT_USED(DOMContentLoaded)
  FAKE_NOT_USED(ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*))
  STDMETHODIMP PostWebMessageAsJson(LPCWSTR json) override;
  FAKE_NOT_USED(PostWebMessageAsString(LPCWSTR))
  STDMETHODIMP add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                      EventToken* token) override;
  STDMETHODIMP remove_WebMessageReceived(EventToken token) override;

 private:
  std::wstring m_source;
  Handlers<ICoreWebView2FrameWebMessageReceivedEventHandler> m_messages;
};

class FrameCreatedArgs final : public ComObject<ICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit FrameCreatedArgs(ComPtr<Frame> frame) : m_frame(std::move(frame)) {}
  STDMETHODIMP get_Frame(ICoreWebView2Frame** frame) override;

 private:
  // Keeps the frame alive for as long as a handler can ask for it.
  ComPtr<Frame> m_frame;
};

class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
// Turns one name into a getter and a setter that meet at the same key:
// FAKE_SETTING(IsZoomControlEnabled) gives get_IsZoomControlEnabled and put_IsZoomControlEnabled,
// both using L"IsZoomControlEnabled". A misspelt name does not compile, since override finds no
// such method.
#define FAKE_SETTING(name)                        \
  STDMETHODIMP get_##name(BOOL* value) override { \
    return read(FAKE_WIDE(#name), value);         \
  }                                               \
  STDMETHODIMP put_##name(BOOL value) override {  \
    return write(FAKE_WIDE(#name), value);        \
  }
  FAKE_SETTING(IsScriptEnabled)
  FAKE_SETTING(IsWebMessageEnabled)
  FAKE_SETTING(AreDefaultScriptDialogsEnabled)
  FAKE_SETTING(IsStatusBarEnabled)
  FAKE_SETTING(AreDevToolsEnabled)
  FAKE_SETTING(AreDefaultContextMenusEnabled)
  FAKE_SETTING(AreHostObjectsAllowed)
  FAKE_SETTING(IsZoomControlEnabled)
  FAKE_SETTING(IsBuiltInErrorPageEnabled)
#undef FAKE_SETTING

 private:
  // The shared half of the getters and setters; the name is the setting's without get_ or put_,
  // and is the key in m_values.
  HRESULT read(const std::wstring& name, BOOL* value) const;
  HRESULT write(const std::wstring& name, BOOL value);
  // Every setting starts on, as in the runtime.
  std::map<std::wstring, BOOL> m_values;
};

// Keeps no state and no list of views, so the hooks find the open view through current_view() and
// not from here.
class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  STDMETHODIMP CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  STDMETHODIMP CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                         LPCWSTR headers,
                                         ICoreWebView2WebResourceResponse** response) override;
  STDMETHODIMP get_BrowserVersionString(LPWSTR* version) override;
  FAKE_EVENT_NOT_USED(NewBrowserVersionAvailable)
};

}  // namespace fake_webview2
