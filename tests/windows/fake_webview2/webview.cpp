/*
 * Plays both sides of a web view without a browser. The host's calls are written to the journal
 * and its handlers kept in one list per event, while the hooks' calls build an argument object,
 * fire the matching list at once and return what the handlers decided. Only an allowed navigation
 * of the main page is loaded, which changes the address, fires ContentLoading and makes the page
 * calls set in the environment. Host navigations and script completions go through the UI queue,
 * so they arrive after the host's call has returned.
 */
#include "tests/windows/fake_webview2/webview.h"

#include <thread>

#include "tests/windows/fake_webview2/journal.h"
#include "tests/windows/fake_webview2/ui_queue.h"

namespace fake_webview2 {
namespace {

// Holds a reference, so the view stays alive for the hooks until another is set or this is
// emptied.
ComPtr<WebView> g_current;

// A filter's '*' stands for any rest of the address.
bool matches(const std::wstring& filter, const std::wstring& uri) {
  // Compares only what stands before the star: with the filter "ab*" the star is at 2, so "ab" and
  // "abc" match, while "a" does not, because compare() sees it as shorter than "ab". Without a
  // star the whole address must be equal.
  const auto star = filter.find(L'*');
  if (star == std::wstring::npos) return filter == uri;
  return uri.compare(0, star, filter, 0, star) == 0;
}

ICoreWebView2* as_view(WebView* view) {
  return static_cast<ICoreWebView2*>(view);
}

}  // namespace

ComPtr<WebView> current_view() {
  return g_current;
}

void set_current_view(ComPtr<WebView> view) {
  g_current = std::move(view);
}

WebView::WebView() : m_settings(ComPtr<Settings>::adopt(new Settings())) {}

// Returns true when a handler cancelled, not when the navigation went ahead. The verdict is
// journalled before load() runs, so "allowed" comes before "loaded". A frame's navigation fires
// its own list and stops there, leaving the view's address as it was.
bool WebView::page_navigates(const std::wstring& uri, bool frame, Starter starter) {
  auto args = ComPtr<NavigationArgs>::adopt(new NavigationArgs(uri, starter));
  (frame ? m_frame_navigation : m_navigation).fire(as_view(this), args.get());
  record((args->cancelled() ? L"cancelled " : L"allowed ") + uri);
  if (!args->cancelled() && !frame) load(uri);
  return args->cancelled();
}

// Returns true when a handler took the request over. Otherwise the window is only journalled as
// opened; none is made.
bool WebView::page_opens_window(const std::wstring& uri, Starter starter) {
  auto args = ComPtr<NewWindowArgs>::adopt(new NewWindowArgs(uri, starter));
  m_new_window.fire(as_view(this), args.get());
  record((args->handled() ? L"new window handled " : L"new window opened ") + uri);
  return args->handled();
}

void WebView::page_posts(const std::wstring& json) {
  auto args =
      ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::adopt(new MessageArgs(m_source, json));
  m_messages.fire(as_view(this), args.get());
}

void WebView::frame_posts(const std::wstring& source, const std::wstring& json) {
  ComPtr<Frame> frame;
  // Frames are known by their address, so a second post from the same source reuses the frame and
  // raises no second FrameCreated.
  for (const auto& [at, known] : m_frames) {
    if (at == source) frame = known;
  }
  if (!frame) {
    frame = ComPtr<Frame>::adopt(new Frame(source));
    // Listed before the event fires, so a handler that causes another post from this source finds
    // this frame. The event must come before the message below, as it is the host's chance to
    // register for the frame's messages. The local reference keeps the frame usable even if a
    // handler closes the view.
    m_frames.emplace_back(source, frame);
    auto args = ComPtr<FrameCreatedArgs>::adopt(new FrameCreatedArgs(frame));
    m_frame_created.fire(as_view(this), args.get());
  }
  frame->post_from_page(json);
}

ComPtr<ResourceArgs> WebView::requests(const std::wstring& uri) {
  // The first filter that matches settles it, so overlapping filters still raise one event.
  // Returning at once also means the loop does not go on over a list that a handler may have added
  // to.
  for (const auto& filter : m_filters) {
    if (!matches(filter, uri)) continue;
    auto args = ComPtr<ResourceArgs>::adopt(new ResourceArgs(uri));
    m_resources.fire(as_view(this), args.get());
    return args;
  }
  // Empty means that no filter took the address. That differs from arguments without a response,
  // where the handlers were asked and gave none.
  return {};
}

int WebView::page_asks_permission(int kind, const std::wstring& uri) {
  auto args = ComPtr<PermissionArgs>::adopt(new PermissionArgs(kind, uri));
  m_permission.fire(as_view(this), args.get());
  return args->state();
}

// Hands back the arguments themselves, so the hook can read the verdict and the path and later end
// the operation they hold.
ComPtr<DownloadArgs> WebView::downloads(const std::wstring& offered) {
  auto args = ComPtr<DownloadArgs>::adopt(new DownloadArgs(offered));
  m_downloads.fire(as_view(this), args.get());
  return args;
}

// Sets the flag for tasks still queued, then drops every handler list and the frames. That
// releases the host's handlers, which could otherwise keep the view alive by holding it in turn.
// An event being fired finishes its round from its own copy of the list.
void WebView::close() {
  m_closed = true;
  m_navigation.clear();
  m_frame_navigation.clear();
  m_content_loading.clear();
  m_messages.clear();
  m_new_window.clear();
  m_permission.clear();
  m_resources.clear();
  m_frame_created.clear();
  m_downloads.clear();
  m_frames.clear();
}

void WebView::load(const std::wstring& uri) {
  // Set before anything fires, so handlers that ask for the source, and the page calls below,
  // already see the new address.
  m_source = uri;
  auto args = ComPtr<ContentLoadingArgs>::adopt(new ContentLoadingArgs());
  m_content_loading.fire(as_view(this),
                         static_cast<ICoreWebView2ContentLoadingEventArgs*>(args.get()));
  record(L"loaded " + uri);
  make_page_calls(uri);
  // With FAKE_WEBVIEW2_PAGE_CALLS_AFTER the calls are made once more, from the
  // loop, when that named event is set.
  wchar_t event[256];
  // The result is 0 when the variable is unset, and the size needed when the value does not fit,
  // so only 1 to 255 means that the buffer holds the whole name.
  const DWORD n = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_PAGE_CALLS_AFTER", event, 256);
  // Opens an existing event and creates none, so it must exist by the time of the load or there is
  // no second round.
  HANDLE after = n > 0 && n < 256 ? OpenEventW(SYNCHRONIZE, FALSE, event) : nullptr;
  if (!after) return;
  // Waits on a thread of its own to leave the message loop running. The thread takes over the
  // handle and holds a reference to the view, as the wait may outlast the host's use of it.
  std::thread([after, self = ComPtr<WebView>::share(this), uri] {
    WaitForSingleObject(after, INFINITE);
    CloseHandle(after);
    // Goes back to the UI thread, where handlers expect to run, and checks there whether the view
    // was closed during the wait.
    post_to_ui([self, uri] {
      if (!self->closed()) self->make_page_calls(uri);
    });
  }).detach();
}

// FAKE_WEBVIEW2_PAGE_CALLS names commands (separated by ';') that the page
// calls through its bridge once loaded, as the bridge's relay posts them, with
// the invoke key the shell wrote into the bridge script.
void WebView::make_page_calls(const std::wstring& uri) {
  wchar_t list[512];
  const DWORD n = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_PAGE_CALLS", list, 512);
  // A list of 512 characters or more does not fit the buffer and is ignored as a whole, not cut
  // short.
  if (n == 0 || n >= 512) return;
  constexpr std::wstring_view kKey = L"var KEY = \"";
  std::wstring key;
  // Takes the text between the marker and the next quote. The marker has 11 characters, so in a
  // script that begins var KEY = "k1" the key starts at 11, the quote is at 13 and the key is k1.
  // If several scripts have the marker, the last one added wins.
  for (const auto& script : m_scripts) {
    if (const auto at = script.find(kKey); at != std::wstring::npos) {
      const auto start = at + kKey.size();
      key = script.substr(start, script.find(L'"', start) - start);
    }
  }
  const std::wstring commands(list, n);
  // For "a;;b" this gives "a", an empty piece that is skipped, and "b"; then at is 5, past the
  // length of 4, and the loop ends. Each pass moves at least one place on, even when no separator
  // is left.
  for (std::size_t at = 0; at <= commands.size();) {
    const auto end = std::min(commands.find(L';', at), commands.size());
    const std::wstring command = commands.substr(at, end - at);
    at = end + 1;
    if (command.empty()) continue;
    // The id runs on across rounds and loads: two commands get 1 and 2, and their repeat gets 3
    // and 4. The payload is a string that itself contains JSON, hence its escaped quotes. The
    // handlers run within this call, so one command has been received before the next is posted.
    page_posts(LR"({"key":")" + key + LR"(","id":)" + std::to_wstring(++m_page_calls) +
               LR"(,"document":"fake-page","command":")" + command + LR"(","url":")" + uri +
               LR"(","origin":"the page's own","payload":"{\"json\":{}}"})");
  }
}

// Copies the pointer and releases the copy, which leaves the caller one reference to give back.
// Each call hands out the same Settings object, so changes made through it last.
HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  if (!settings) return E_POINTER;
  *settings = ComPtr<Settings>(m_settings).release();
  return S_OK;
}

HRESULT WebView::get_Source(LPWSTR* uri) {
  if (!uri) return E_POINTER;
  *uri = co_text_copy(m_source);
  return S_OK;
}

// The host's navigation starts as the runtime's does: later, from the loop,
// and counted as the user's, as the runtime counts what its API starts.
HRESULT WebView::Navigate(LPCWSTR uri) {
  if (!uri) return E_INVALIDARG;
  // Copied, because the caller's text need not outlive this call and the task runs later.
  const std::wstring target = uri;
  record(L"Navigate " + target);
  // The task's reference keeps the object alive, but the host may have closed the view by then,
  // hence the check. In the journal "Navigate" comes first, then the verdict, then "loaded" if it
  // was allowed.
  post_to_ui([self = ComPtr<WebView>::share(this), target] {
    if (!self->closed()) self->page_navigates(target, false, Starter::User);
  });
  return S_OK;
}

HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                        EventToken* token) {
  return m_navigation.add(handler, token);
}
HRESULT WebView::remove_NavigationStarting(EventToken token) {
  return m_navigation.remove(token);
}
HRESULT WebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                    EventToken* token) {
  return m_content_loading.add(handler, token);
}
HRESULT WebView::remove_ContentLoading(EventToken token) {
  return m_content_loading.remove(token);
}
HRESULT WebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                             EventToken* token) {
  return m_frame_navigation.add(handler, token);
}
HRESULT WebView::remove_FrameNavigationStarting(EventToken token) {
  return m_frame_navigation.remove(token);
}
HRESULT WebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                         EventToken* token) {
  return m_permission.add(handler, token);
}
HRESULT WebView::remove_PermissionRequested(EventToken token) {
  return m_permission.remove(token);
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (!script) return E_INVALIDARG;
  record(L"AddScriptToExecuteOnDocumentCreated " + std::wstring(script));
  m_scripts.emplace_back(script);
  // Counted after the script is added, so the first is "script-1".
  const std::wstring id = L"script-" + std::to_wstring(m_scripts.size());
  if (handler) {
    post_to_ui(
        [handler = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(
             handler),
         id] { handler->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

// Runs nothing: the script is journalled and each completion reports success with the JSON text
// null.
HRESULT WebView::ExecuteScript(LPCWSTR script,
                               ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (!script) return E_INVALIDARG;
  record(L"ExecuteScript " + std::wstring(script));
  if (handler) {
    post_to_ui([handler = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler)] {
      handler->Invoke(S_OK, L"null");
    });
  }
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
  // A null message is journalled as empty text, since a std::wstring cannot be built from a null
  // pointer.
  record(L"PostWebMessageAsJson " + std::wstring(json ? json : L""));
  return S_OK;
}

HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                        EventToken* token) {
  return m_messages.add(handler, token);
}
HRESULT WebView::remove_WebMessageReceived(EventToken token) {
  return m_messages.remove(token);
}
HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                        EventToken* token) {
  return m_new_window.add(handler, token);
}
HRESULT WebView::remove_NewWindowRequested(EventToken token) {
  return m_new_window.remove(token);
}

HRESULT WebView::OpenDevToolsWindow() {
  record(L"OpenDevToolsWindow");
  return S_OK;
}

HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                          EventToken* token) {
  return m_resources.add(handler, token);
}
HRESULT WebView::remove_WebResourceRequested(EventToken token) {
  return m_resources.remove(token);
}
HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, int context) {
  if (!uri) return E_INVALIDARG;
  // The context goes only into the journal; requests() matches by address alone.
  record(L"AddWebResourceRequestedFilter " + std::wstring(uri) + L" " + std::to_wstring(context));
  m_filters.emplace_back(uri);
  return S_OK;
}

HRESULT WebView::add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                  EventToken* token) {
  return m_frame_created.add(handler, token);
}
HRESULT WebView::remove_FrameCreated(EventToken token) {
  return m_frame_created.remove(token);
}
HRESULT WebView::add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                      EventToken* token) {
  return m_downloads.add(handler, token);
}
HRESULT WebView::remove_DownloadStarting(EventToken token) {
  return m_downloads.remove(token);
}

}  // namespace fake_webview2
