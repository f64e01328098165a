/*
 * Holds what a fake event hands to its handlers and what they decide in return. Getters copy
 * stored values out and answer a null out pointer with E_POINTER; setters store a decision that
 * can be read once the handlers have run. Downloads and frames also carry handler lists of their
 * own, which fire when a download ends or a frame's page posts a message. Only a few calls write
 * to the journal, so the other decisions show up only in the stored state.
 */
#include "tests/windows/fake_webview2/objects.h"

#include "tests/windows/fake_webview2/journal.h"

namespace fake_webview2 {
namespace {

// The caller receives a copy of its own, so the text stays valid after the args object has gone. A
// failed copy is reported as E_OUTOFMEMORY.
HRESULT give_text(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = co_text_copy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT give_flag(BOOL flag, BOOL* out) {
  if (!out) return E_POINTER;
  *out = flag;
  return S_OK;
}

}  // namespace

std::wstring text_of(BOOL value) {
  return value ? L"1" : L"0";
}

HRESULT NavigationArgs::get_Uri(LPWSTR* uri) {
  return give_text(m_uri, uri);
}
HRESULT NavigationArgs::get_IsUserInitiated(BOOL* user) {
  return give_flag(m_starter == Starter::User, user);
}
// No navigation is reported as redirected; one that a redirect is meant to stand for differs only
// in not being started by the user.
HRESULT NavigationArgs::get_IsRedirected(BOOL* redirected) {
  return give_flag(FALSE, redirected);
}
HRESULT NavigationArgs::get_Cancel(BOOL* cancel) {
  return give_flag(m_cancel, cancel);
}
// A later handler overwrites the choice of an earlier one, so the last value set counts.
HRESULT NavigationArgs::put_Cancel(BOOL cancel) {
  m_cancel = cancel;
  return S_OK;
}
// The id is the same for each navigation and matches the one ContentLoadingArgs gives, so it
// cannot tell two navigations apart.
HRESULT NavigationArgs::get_NavigationId(UINT64* id) {
  if (!id) return E_POINTER;
  *id = 1;
  return S_OK;
}

HRESULT NewWindowArgs::get_Uri(LPWSTR* uri) {
  return give_text(m_uri, uri);
}
HRESULT NewWindowArgs::put_Handled(BOOL handled) {
  m_handled = handled;
  return S_OK;
}
HRESULT NewWindowArgs::get_Handled(BOOL* handled) {
  return give_flag(m_handled, handled);
}
HRESULT NewWindowArgs::get_IsUserInitiated(BOOL* user) {
  return give_flag(m_starter == Starter::User, user);
}

HRESULT MessageArgs::get_Source(LPWSTR* source) {
  return give_text(m_source, source);
}
HRESULT MessageArgs::get_WebMessageAsJson(LPWSTR* json) {
  return give_text(m_json, json);
}

HRESULT PermissionArgs::get_Uri(LPWSTR* uri) {
  return give_text(m_uri, uri);
}
HRESULT PermissionArgs::get_PermissionKind(int* kind) {
  if (!kind) return E_POINTER;
  *kind = m_kind;
  return S_OK;
}
// Each permission request counts as made by the user, so the branch of a handler for requests
// without a user gesture is not reached.
HRESULT PermissionArgs::get_IsUserInitiated(BOOL* user) {
  return give_flag(TRUE, user);
}
HRESULT PermissionArgs::get_State(int* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  return S_OK;
}
HRESULT PermissionArgs::put_State(int state) {
  m_state = state;
  return S_OK;
}

HRESULT Request::get_Uri(LPWSTR* uri) {
  return give_text(m_uri, uri);
}
// Requests are plain GETs, whatever the page is meant to be doing.
HRESULT Request::get_Method(LPWSTR* method) {
  return give_text(L"GET", method);
}

std::string Response::body() const {
  std::string bytes;
  if (!m_content) return bytes;
  // The stream's position may be anywhere after earlier use, so it is rewound first. Reading
  // leaves it at the end again, which also moves it for others who hold the same stream.
  m_content->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG got = 0;
  // A read that reaches the end may return S_FALSE, which still counts as success, so the byte
  // count ends the loop. A body of 5000 bytes comes as 4096, then 904, then 0.
  while (SUCCEEDED(m_content->Read(buffer, sizeof buffer, &got)) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}
// A response made without content gives S_OK and a null stream.
HRESULT Response::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  *content = ComPtr<IStream>(m_content).release();
  return S_OK;
}
HRESULT Response::get_StatusCode(int* status) {
  if (!status) return E_POINTER;
  *status = m_status;
  return S_OK;
}
HRESULT Response::get_ReasonPhrase(LPWSTR* reason) {
  return give_text(m_reason, reason);
}

// Releasing the copied ComPtr passes its reference to the caller without dropping it, and
// m_request keeps the object alive for the args as well.
HRESULT ResourceArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  if (!request) return E_POINTER;
  *request = ComPtr<ICoreWebView2WebResourceRequest>(m_request).release();
  return S_OK;
}
HRESULT ResourceArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = ComPtr<ICoreWebView2WebResourceResponse>(m_response).release();
  return S_OK;
}
// Replaces a response given before, so the last handler to answer wins.
HRESULT ResourceArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  m_response = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
  return S_OK;
}
// The context is the same for each request, so a handler cannot tell a document from an image by
// it.
HRESULT ResourceArgs::get_ResourceContext(int* context) {
  if (!context) return E_POINTER;
  *context = kWebResourceContextAll;
  return S_OK;
}

// State, reason and path are all set before the event fires, because the event carries no args and
// handlers read them back through the getters. Ending with kInterruptNone gives
// kDownloadCompleted; another reason gives kDownloadInterrupted.
void DownloadOperation::end(int reason, std::wstring path) {
  m_state = reason == kInterruptNone ? kDownloadCompleted : kDownloadInterrupted;
  m_reason = reason;
  m_path = std::move(path);
  m_state_changed.fire(static_cast<ICoreWebView2DownloadOperation*>(this), nullptr);
}
HRESULT DownloadOperation::add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                            EventToken* token) {
  return m_state_changed.add(handler, token);
}
HRESULT DownloadOperation::remove_StateChanged(EventToken token) {
  return m_state_changed.remove(token);
}
HRESULT DownloadOperation::get_ResultFilePath(LPWSTR* path) {
  return give_text(m_path, path);
}
HRESULT DownloadOperation::get_State(int* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  return S_OK;
}
HRESULT DownloadOperation::get_InterruptReason(int* reason) {
  if (!reason) return E_POINTER;
  *reason = m_reason;
  return S_OK;
}

HRESULT DownloadArgs::get_DownloadOperation(ICoreWebView2DownloadOperation** operation) {
  if (!operation) return E_POINTER;
  *operation = ComPtr<DownloadOperation>(m_operation).release();
  return S_OK;
}
HRESULT DownloadArgs::get_Cancel(BOOL* cancel) {
  return give_flag(m_cancel, cancel);
}
HRESULT DownloadArgs::put_Cancel(BOOL cancel) {
  m_cancel = cancel;
  return S_OK;
}
HRESULT DownloadArgs::get_ResultFilePath(LPWSTR* path) {
  return give_text(m_path, path);
}
// A null path is stored as empty text, since a wstring must not be built from a null pointer.
HRESULT DownloadArgs::put_ResultFilePath(LPCWSTR path) {
  m_path = path ? path : L"";
  return S_OK;
}
HRESULT DownloadArgs::get_Handled(BOOL* handled) {
  return give_flag(m_handled, handled);
}
// The download hook reports only the cancellation and the path, so the journal is where a test
// sees this choice.
HRESULT DownloadArgs::put_Handled(BOOL handled) {
  m_handled = handled;
  record(L"download Handled " + text_of(handled));
  return S_OK;
}

HRESULT ContentLoadingArgs::get_IsErrorPage(BOOL* error_page) {
  return give_flag(FALSE, error_page);
}
HRESULT ContentLoadingArgs::get_NavigationId(UINT64* id) {
  if (!id) return E_POINTER;
  *id = 1;
  return S_OK;
}

// The args carry the frame's own source, by which a handler can tell this message from one of the
// top document. They are held here only while the handlers run.
void Frame::post_from_page(const std::wstring& json) {
  auto args =
      ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::adopt(new MessageArgs(m_source, json));
  m_messages.fire(static_cast<ICoreWebView2Frame*>(this), args.get());
}
HRESULT Frame::get_Name(LPWSTR* name) {
  return give_text(L"", name);
}
HRESULT Frame::IsDestroyed(BOOL* destroyed) {
  return give_flag(FALSE, destroyed);
}
// The message goes no further than the journal; no page script receives it.
HRESULT Frame::PostWebMessageAsJson(LPCWSTR json) {
  record(L"frame PostWebMessageAsJson " + std::wstring(json ? json : L""));
  return S_OK;
}
HRESULT Frame::add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                      EventToken* token) {
  return m_messages.add(handler, token);
}
HRESULT Frame::remove_WebMessageReceived(EventToken token) {
  return m_messages.remove(token);
}

HRESULT FrameCreatedArgs::get_Frame(ICoreWebView2Frame** frame) {
  if (!frame) return E_POINTER;
  *frame = ComPtr<Frame>(m_frame).release();
  return S_OK;
}

// A setting that was never written reads as TRUE, and the lookup does not add it to the map.
HRESULT Settings::read(const std::wstring& name, BOOL* value) const {
  if (!value) return E_POINTER;
  auto found = m_values.find(name);
  *value = found == m_values.end() ? TRUE : found->second;
  return S_OK;
}
// The name is both the map key and part of the journal line: writing FALSE to a setting X records
// "Settings put_X 0". Reads must use the same spelling to find the value.
HRESULT Settings::write(const std::wstring& name, BOOL value) {
  record(L"Settings put_" + name + L" " + text_of(value));
  m_values[name] = value;
  return S_OK;
}

}  // namespace fake_webview2
