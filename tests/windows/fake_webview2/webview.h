/*
 * Declares the fake view and the controller through which the host reaches it. The view has two
 * faces: COM methods for the host under test, and plain methods with which the hooks act as the
 * page. The host's handlers wait in one list per event until a hook, a queued navigation or a load
 * fires them on the calling thread. current_view() connects the two, giving the hooks the view the
 * host is using. Methods that neither side needs answer E_NOTIMPL.
 */
#pragma once

#include "tests/windows/fake_webview2/objects.h"

namespace fake_webview2 {

// The view: records what the host asks of it, fires its events when a hook
// plays the page's part, and loads (as far as a fake can) what it is sent to.
class WebView final : public ComObject<ICoreWebView2_4> {
 public:
  WebView();

  // What the page does, for the hooks. Each runs the handlers at once.
  bool page_navigates(const std::wstring& uri, bool frame, Starter starter);
  // True when a handler marked the window as handled; false also when no handler is registered.
  bool page_opens_window(const std::wstring& uri, Starter starter);
  // The handlers are told that the message came from the view's current address, so navigate first
  // to post as another page.
  void page_posts(const std::wstring& json);
  // The first post from a source also creates its frame and raises FrameCreated, so the host can
  // register in time to hear this very message.
  void frame_posts(const std::wstring& source, const std::wstring& json);
  // The response a handler gave for a request the view's filters take, if any.
  ComPtr<ResourceArgs> requests(const std::wstring& uri);
  // Returns the permission state as the handlers left it, which is the default when none is
  // registered.
  int page_asks_permission(int kind, const std::wstring& uri);
  // Always returns arguments, unlike requests(), even when no handler was there to see them. Keep
  // them for as long as the download is to go on.
  ComPtr<DownloadArgs> downloads(const std::wstring& offered);
  // Final: nothing sets the flag back, and handlers registered earlier are gone.
  void close();
  // A task that runs later from the queue must ask this first, because its reference keeps the
  // object alive but not open.
  bool closed() const { return m_closed; }

  STDMETHODIMP get_Settings(ICoreWebView2Settings** settings) override;
  STDMETHODIMP get_Source(LPWSTR* uri) override;
  // Returns before the navigation starts. A refusal by a handler therefore shows in the journal
  // and not in the result.
  STDMETHODIMP Navigate(LPCWSTR uri) override;
  FAKE_NOT_USED(NavigateToString(LPCWSTR))
  STDMETHODIMP add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                      EventToken* token) override;
  STDMETHODIMP remove_NavigationStarting(EventToken token) override;
  STDMETHODIMP add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                  EventToken* token) override;
  STDMETHODIMP remove_ContentLoading(EventToken token) override;
  FAKE_EVENT_NOT_USED(SourceChanged)
  FAKE_EVENT_NOT_USED(HistoryChanged)
  FAKE_EVENT_NOT_USED(NavigationCompleted)
  STDMETHODIMP add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                           EventToken* token) override;
  STDMETHODIMP remove_FrameNavigationStarting(EventToken token) override;
  FAKE_EVENT_NOT_USED(FrameNavigationCompleted)
  FAKE_EVENT_NOT_USED(ScriptDialogOpening)
  STDMETHODIMP add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                       EventToken* token) override;
  STDMETHODIMP remove_PermissionRequested(EventToken token) override;
  FAKE_EVENT_NOT_USED(ProcessFailed)
  STDMETHODIMP AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  FAKE_NOT_USED(RemoveScriptToExecuteOnDocumentCreated(LPCWSTR))
  STDMETHODIMP ExecuteScript(LPCWSTR script,
                             ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  FAKE_NOT_USED(CapturePreview(int, IStream*, IUnknown*))
  FAKE_NOT_USED(Reload())
  STDMETHODIMP PostWebMessageAsJson(LPCWSTR json) override;
  FAKE_NOT_USED(PostWebMessageAsString(LPCWSTR))
  STDMETHODIMP add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                      EventToken* token) override;
  STDMETHODIMP remove_WebMessageReceived(EventToken token) override;
  FAKE_NOT_USED(CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*))
  FAKE_NOT_USED(get_BrowserProcessId(UINT32*))
  FAKE_NOT_USED(get_CanGoBack(BOOL*))
  FAKE_NOT_USED(get_CanGoForward(BOOL*))
  FAKE_NOT_USED(GoBack())
  FAKE_NOT_USED(GoForward())
  FAKE_NOT_USED(GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**))
  FAKE_NOT_USED(Stop())
  STDMETHODIMP add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                      EventToken* token) override;
  STDMETHODIMP remove_NewWindowRequested(EventToken token) override;
  FAKE_EVENT_NOT_USED(DocumentTitleChanged)
  FAKE_NOT_USED(get_DocumentTitle(LPWSTR*))
  FAKE_NOT_USED(AddHostObjectToScript(LPCWSTR, VARIANT*))
  FAKE_NOT_USED(RemoveHostObjectFromScript(LPCWSTR))
  STDMETHODIMP OpenDevToolsWindow() override;
  FAKE_EVENT_NOT_USED(ContainsFullScreenElementChanged)
  FAKE_NOT_USED(get_ContainsFullScreenElement(BOOL*))
  STDMETHODIMP add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                        EventToken* token) override;
  STDMETHODIMP remove_WebResourceRequested(EventToken token) override;
  // Until a filter is added, requests() raises no event, even with a handler registered.
  STDMETHODIMP AddWebResourceRequestedFilter(LPCWSTR uri, int context) override;
  FAKE_NOT_USED(RemoveWebResourceRequestedFilter(LPCWSTR, int))
  FAKE_EVENT_NOT_USED(WindowCloseRequested)
  FAKE_EVENT_NOT_USED(WebResourceResponseReceived)
  FAKE_NOT_USED(NavigateWithWebResourceRequest(IUnknown*))
  FAKE_EVENT_NOT_USED(DOMContentLoaded)
  FAKE_NOT_USED(get_CookieManager(IUnknown**))
  FAKE_NOT_USED(get_Environment(ICoreWebView2Environment**))
  FAKE_NOT_USED(TrySuspend(IUnknown*))
  FAKE_NOT_USED(Resume())
  FAKE_NOT_USED(get_IsSuspended(BOOL*))
  FAKE_NOT_USED(SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, int))
  FAKE_NOT_USED(ClearVirtualHostNameToFolderMapping(LPCWSTR))
  STDMETHODIMP add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                EventToken* token) override;
  STDMETHODIMP remove_FrameCreated(EventToken token) override;
  STDMETHODIMP add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                    EventToken* token) override;
  STDMETHODIMP remove_DownloadStarting(EventToken token) override;

 private:
  // Reached only through an allowed navigation of the main page, so cancelled and frame
  // navigations do not change the address.
  void load(const std::wstring& uri);
  // Does nothing unless the environment names commands. It can run twice for one load, the second
  // time from the queue.
  void make_page_calls(const std::wstring& uri);

  // Made with the view and kept for its whole life.
  ComPtr<Settings> m_settings;
  // What get_Source reports until the first load.
  std::wstring m_source = L"about:blank";
  bool m_closed = false;
  // The page's calls so far, which number them.
  int m_page_calls = 0;
  // Grows only, as removing a script is refused. The ids are made from its size, so they do not
  // repeat within a view. Closing leaves the scripts in place.
  std::vector<std::wstring> m_scripts;
  std::vector<std::wstring> m_filters;
  // Frames by the address they post from, one entry for each address, since a new one is added
  // only when the search finds none.
  std::vector<std::pair<std::wstring, ComPtr<Frame>>> m_frames;
  // One list per event, each counting its own tokens, so a token must go back to the event that
  // issued it. A new event needs a list here, its add and remove methods, and a clear() in
  // close(), or its handlers would outlast the closing.
  Handlers<ICoreWebView2NavigationStartingEventHandler> m_navigation;
  // Has the same handler type as m_navigation, so the compiler cannot tell if the two are mixed
  // up. Main page navigations fire the other list, frames' navigations this one.
  Handlers<ICoreWebView2NavigationStartingEventHandler> m_frame_navigation;
  Handlers<ICoreWebView2ContentLoadingEventHandler> m_content_loading;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> m_messages;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> m_new_window;
  Handlers<ICoreWebView2PermissionRequestedEventHandler> m_permission;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> m_resources;
  Handlers<ICoreWebView2FrameCreatedEventHandler> m_frame_created;
  Handlers<ICoreWebView2DownloadStartingEventHandler> m_downloads;
};

// The host's handle on the view's place in its window. Visibility and bounds can be set but not
// read back, as their getters are refused.
class Controller final : public ComObject<ICoreWebView2Controller2> {
 public:
  explicit Controller(ComPtr<WebView> view) : m_view(std::move(view)) {}

  FAKE_NOT_USED(get_IsVisible(BOOL*))
  STDMETHODIMP put_IsVisible(BOOL visible) override;
  FAKE_NOT_USED(get_Bounds(RECT*))
  STDMETHODIMP put_Bounds(RECT bounds) override;
  FAKE_NOT_USED(get_ZoomFactor(double*))
  FAKE_NOT_USED(put_ZoomFactor(double))
  FAKE_EVENT_NOT_USED(ZoomFactorChanged)
  FAKE_NOT_USED(SetBoundsAndZoomFactor(RECT, double))
  STDMETHODIMP MoveFocus(int reason) override;
  FAKE_EVENT_NOT_USED(MoveFocusRequested)
  FAKE_EVENT_NOT_USED(GotFocus)
  FAKE_EVENT_NOT_USED(LostFocus)
  FAKE_EVENT_NOT_USED(AcceleratorKeyPressed)
  FAKE_NOT_USED(get_ParentWindow(HWND*))
  FAKE_NOT_USED(put_ParentWindow(HWND))
  STDMETHODIMP NotifyParentWindowPositionChanged() override;
  STDMETHODIMP Close() override;
  STDMETHODIMP get_CoreWebView2(ICoreWebView2** view) override;
  FAKE_NOT_USED(get_DefaultBackgroundColor(WebViewColor*))
  STDMETHODIMP put_DefaultBackgroundColor(WebViewColor color) override;

 private:
  // A reference of its own, so the view's object lasts at least as long as the controller, closed
  // or not.
  ComPtr<WebView> m_view;
};

// The view made last that is still open, for the hooks.
ComPtr<WebView> current_view();
// Replaces the reference held for the hooks; an empty pointer leaves them without a view.
void set_current_view(ComPtr<WebView> view);

}  // namespace fake_webview2
