/*
 * Gives the window's C++ code a binary view of the browser runtime: abstract classes whose virtual
 * tables match the runtime's COM objects slot for slot. Control starts at the environment, which
 * makes a controller for an HWND; the controller yields the view, and the view yields settings,
 * events, frames and downloads. Calls that finish later take a completion handler, and events take
 * a handler plus a token. In both cases the program implements the handler and the runtime calls
 * its `Invoke`. Nothing here holds state or checks the layout, so a slot moved or a parameter
 * resized still compiles and then calls the wrong function.
 */
#pragma once

// The Microsoft Edge WebView2 interfaces the window uses, declared by hand:
// no WebView2 SDK is packaged for this build. Identifiers and method order
// are those the runtime publishes; a method is declared even where the window
// never calls it, because its place in the table is part of the interface.
// Handler and argument types the window never touches are left as IUnknown.
// An interface that extends another names it as `Extended`, so that an object
// implementing it answers for both.
#include <objidl.h>
#include <windows.h>

#include <cstdint>

namespace platform::windows {

// Filled in by an `add_` call and passed by value to the matching `remove_` call, so it must stay
// a bare 64-bit integer. A token identifies a handler only for the event it was added to.
// `watch_view` reuses one variable for all its events and keeps no value, since it never removes a
// handler.
struct EventToken {
  std::int64_t value = 0;
};

// Crosses the interface by value as four bytes, alpha first. Reordering the fields would swap
// channels without a compile error: opaque red is {255, 255, 0, 0}.
struct WebViewColor {
  BYTE alpha;
  BYTE red;
  BYTE green;
  BYTE blue;
};

// `on_permission` refuses without reading the kind, so a kind the runtime adds beyond these values
// is refused as well.
enum WebViewPermissionKind : int {
  kPermissionUnknown = 0,
  kPermissionMicrophone = 1,
  kPermissionCamera = 2,
  kPermissionGeolocation = 3,
  kPermissionNotifications = 4,
  kPermissionOtherSensors = 5,
  kPermissionClipboardRead = 6,
};

// Unscoped with `int` beneath, so a value such as kPermissionDeny converts by itself to the `int`
// that `put_State` takes. Leaving the state at kPermissionDefault lets the runtime decide, which
// normally means asking the user.
enum WebViewPermissionState : int {
  kPermissionDefault = 0,
  kPermissionAllow = 1,
  kPermissionDeny = 2,
};

// Compared with the `int` that `get_State` writes. Interrupted need not be final: a paused
// download reports it too, and `get_CanResume` tells whether the download can go on.
enum WebViewDownloadState : int {
  kDownloadInProgress = 0,
  kDownloadInterrupted = 1,
  kDownloadCompleted = 2,
};

// Why a download stopped (a few of the runtime's reasons; the rest are
// network and server failures).
enum WebViewDownloadInterruptReason : int {
  kInterruptNone = 0,
  kInterruptFileFailed = 1,
  kInterruptFileAccessDenied = 2,
  kInterruptFileNoSpace = 3,
  kInterruptFileNameTooLong = 4,
  kInterruptFileTooLarge = 5,
  kInterruptFileMalicious = 6,
  // The value jumps from 6 to 8 here, and later from 9 to 26, because the numbers belong to the
  // runtime. Keep every value explicit; letting the compiler count would give this one 7.
  kInterruptFileBlockedByPolicy = 8,
  kInterruptFileSecurityCheckFailed = 9,
  kInterruptUserCanceled = 26,
  kInterruptUserShutdown = 27,
};

// Which requests a web-resource filter takes: every kind.
inline constexpr int kWebResourceContextAll = 0;

// The handlers below name argument types that are defined only further down. They use them through
// pointers, so the bare names are enough.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Frame;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2FrameCreatedEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;

// Completion handlers.

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // Each interface carries its identifier as a static member, so template code can name it from
  // the type alone. The runtime may ask a handler object for this identifier, and the object must
  // answer to it as well as to IUnknown.
  static constexpr GUID iid = {
      0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  // `environment` is usable only when `result` is a success. An implementation that wants it after
  // `Invoke` returns must take its own reference.
  STDMETHOD(Invoke)(HRESULT result, ICoreWebView2Environment* environment) PURE;
};

// The answer arrives through the message loop of the thread that asked for the controller.
// Blocking that thread without pumping messages would wait for ever.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID iid = {
      0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  STDMETHOD(Invoke)(HRESULT result, ICoreWebView2Controller* controller) PURE;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID iid = {
      0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  // `id` is the value to give to `RemoveScriptToExecuteOnDocumentCreated`. The pointer is lent for
  // the call only, so it has to be copied to be kept.
  STDMETHOD(Invoke)(HRESULT result, LPCWSTR id) PURE;
};

struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID iid = {
      0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
  // The script's value comes back as JSON text, so a string result still has its quotes and a
  // script with no value gives `null`. `run_script` ignores both parameters.
  STDMETHOD(Invoke)(HRESULT result, LPCWSTR result_as_json) PURE;
};

// The runtime's own entry point, exported by EmbeddedBrowserWebView.dll.
// `runtime_type` is kInstalledRuntime or kFixedVersionRuntime.
using CreateWebViewEnvironmentInternal = HRESULT(STDAPICALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// A narrow string, unlike the other text here, because GetProcAddress takes export names in narrow
// characters only.
inline constexpr const char* kCreateEnvironmentExport =
    "CreateWebViewEnvironmentWithOptionsInternal";
inline constexpr int kInstalledRuntime = 0;
inline constexpr int kFixedVersionRuntime = 1;

// Event handlers.

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) PURE;
};

// Raised when a new document starts to load, before its scripts run. `on_content_loading` relies
// on this order: it forgets the old page's callbacks before the new page can register its own.
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) PURE;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) PURE;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) PURE;
};

struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) PURE;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) PURE;
};

struct ICoreWebView2FrameCreatedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x38059770, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2FrameCreatedEventArgs* args) PURE;
};

// Differs from the view's message handler only in its sender, which is the frame that posted.
// `on_frame` queries that sender for ICoreWebView2Frame2, since the base frame interface cannot
// post an answer.
struct ICoreWebView2FrameWebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xe371e005, 0x6d1d, 0x4517, {0x93, 0x4b, 0xa8, 0xf1, 0x62, 0x9c, 0x62, 0xa5}};
  STDMETHOD(Invoke)
  (ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* args) PURE;
};

struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
  STDMETHOD(Invoke)(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) PURE;
};

// This event has no arguments, so `args` is null and the new state must be read from `sender`. A
// wrapper that drops calls with null arguments, as the one in `watch_view` does, would swallow it.
struct ICoreWebView2StateChangedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x81336594, 0x7ede, 0x4ba9, {0xbf, 0x71, 0xac, 0xf0, 0xa9, 0x5b, 0x58, 0xdd}};
  STDMETHOD(Invoke)(ICoreWebView2DownloadOperation* sender, IUnknown* args) PURE;
};

// The environment and the options it is made with.

struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID iid = {
      0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  STDMETHOD(get_AdditionalBrowserArguments)(LPWSTR* value) PURE;
  STDMETHOD(put_AdditionalBrowserArguments)(LPCWSTR value) PURE;
  STDMETHOD(get_Language)(LPWSTR* value) PURE;
  STDMETHOD(put_Language)(LPCWSTR value) PURE;
  STDMETHOD(get_TargetCompatibleBrowserVersion)(LPWSTR* value) PURE;
  STDMETHOD(put_TargetCompatibleBrowserVersion)(LPCWSTR value) PURE;
  STDMETHOD(get_AllowSingleSignOnUsingOSPrimaryAccount)(BOOL* allow) PURE;
  STDMETHOD(put_AllowSingleSignOnUsingOSPrimaryAccount)(BOOL allow) PURE;
};

// The factory for controllers and for responses. `on_resource` needs it for every answer on the
// shell's scheme, so it has to be kept after the view exists.
struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID iid = {
      0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  // Returns before the controller exists. A success here means only that the work has started; the
  // handler's `result` says whether it worked.
  STDMETHOD(CreateCoreWebView2Controller)
  (HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) PURE;
  // `headers` is one string with the header lines separated by line breaks, not a list. The
  // response does nothing until it is handed to `put_Response`.
  STDMETHOD(CreateWebResourceResponse)
  (IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
   ICoreWebView2WebResourceResponse** response) PURE;
  STDMETHOD(get_BrowserVersionString)(LPWSTR* version) PURE;
  STDMETHOD(add_NewBrowserVersionAvailable)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_NewBrowserVersionAvailable)(EventToken token) PURE;
};

// The view inside a window, and the window's hold on it.

struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID iid = {
      0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
  STDMETHOD(get_IsVisible)(BOOL* visible) PURE;
  STDMETHOD(put_IsVisible)(BOOL visible) PURE;
  STDMETHOD(get_Bounds)(RECT* bounds) PURE;
  // The rectangle is in the parent's client coordinates, so a view that fills its window starts at
  // 0,0. It has to be set again after each resize.
  STDMETHOD(put_Bounds)(RECT bounds) PURE;
  STDMETHOD(get_ZoomFactor)(double* factor) PURE;
  STDMETHOD(put_ZoomFactor)(double factor) PURE;
  STDMETHOD(add_ZoomFactorChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_ZoomFactorChanged)(EventToken token) PURE;
  STDMETHOD(SetBoundsAndZoomFactor)(RECT bounds, double factor) PURE;
  STDMETHOD(MoveFocus)(int reason) PURE;
  STDMETHOD(add_MoveFocusRequested)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_MoveFocusRequested)(EventToken token) PURE;
  STDMETHOD(add_GotFocus)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_GotFocus)(EventToken token) PURE;
  STDMETHOD(add_LostFocus)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_LostFocus)(EventToken token) PURE;
  STDMETHOD(add_AcceleratorKeyPressed)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_AcceleratorKeyPressed)(EventToken token) PURE;
  STDMETHOD(get_ParentWindow)(HWND* parent) PURE;
  STDMETHOD(put_ParentWindow)(HWND parent) PURE;
  // To be called when the parent moves on the screen, even though the bounds stay the same;
  // otherwise the runtime may place its own pop-ups and dialogs by the old position.
  STDMETHOD(NotifyParentWindowPositionChanged)() PURE;
  // Shuts the view down. References held elsewhere stay valid as COM pointers, but calls through
  // them fail from then on.
  STDMETHOD(Close)() PURE;
  // The way from the controller to the view. The pointer comes back with a reference already
  // added, which the caller must release.
  STDMETHOD(get_CoreWebView2)(ICoreWebView2** webview) PURE;
};

// Its methods sit straight after the inherited ones. IUnknown fills slots 0 to 2 and the base's 23
// methods fill 3 to 25, so `get_DefaultBackgroundColor` is slot 26. One method lost from the base
// would shift both.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  using Extended = ICoreWebView2Controller;
  static constexpr GUID iid = {
      0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
  STDMETHOD(get_DefaultBackgroundColor)(WebViewColor* color) PURE;
  // Alpha may be 0 or 255 only; the runtime rejects a partly transparent colour.
  STDMETHOD(put_DefaultBackgroundColor)(WebViewColor color) PURE;
};

struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID iid = {
      0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
  STDMETHOD(get_IsScriptEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_IsScriptEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_IsWebMessageEnabled)(BOOL* enabled) PURE;
  // While this is off, page messages raise no event, so no bridge call reaches `route_call`. A
  // change takes effect with the next navigation, so it belongs before the first one.
  STDMETHOD(put_IsWebMessageEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_AreDefaultScriptDialogsEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_AreDefaultScriptDialogsEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_IsStatusBarEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_IsStatusBarEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_AreDevToolsEnabled)(BOOL* enabled) PURE;
  // `toggle_devtools` turns this on just before it calls `OpenDevToolsWindow`.
  STDMETHOD(put_AreDevToolsEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_AreDefaultContextMenusEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_AreDefaultContextMenusEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_AreHostObjectsAllowed)(BOOL* allowed) PURE;
  STDMETHOD(put_AreHostObjectsAllowed)(BOOL allowed) PURE;
  STDMETHOD(get_IsZoomControlEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_IsZoomControlEnabled)(BOOL enabled) PURE;
  STDMETHOD(get_IsBuiltInErrorPageEnabled)(BOOL* enabled) PURE;
  STDMETHOD(put_IsBuiltInErrorPageEnabled)(BOOL enabled) PURE;
};

// The view itself. Its objects belong to the thread that made them, which is why `deliver_to_page`
// and the responder go through the main thread before calling it. Methods return an HRESULT and
// deliver values through pointers, so callers set those variables to null or FALSE first.
struct ICoreWebView2 : IUnknown {
  static constexpr GUID iid = {
      0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  STDMETHOD(get_Settings)(ICoreWebView2Settings** settings) PURE;
  // Text returned through an `LPWSTR*`, here and in the other getters, is allocated by the runtime
  // with CoTaskMemAlloc and must be freed by the caller.
  STDMETHOD(get_Source)(LPWSTR* uri) PURE;
  STDMETHOD(Navigate)(LPCWSTR uri) PURE;
  STDMETHOD(NavigateToString)(LPCWSTR html) PURE;
  STDMETHOD(add_NavigationStarting)
  (ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_NavigationStarting)(EventToken token) PURE;
  STDMETHOD(add_ContentLoading)
  (ICoreWebView2ContentLoadingEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_ContentLoading)(EventToken token) PURE;
  STDMETHOD(add_SourceChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_SourceChanged)(EventToken token) PURE;
  STDMETHOD(add_HistoryChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_HistoryChanged)(EventToken token) PURE;
  STDMETHOD(add_NavigationCompleted)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_NavigationCompleted)(EventToken token) PURE;
  // Subframe navigations do not raise `NavigationStarting`. Without this second registration a
  // page could load any address in a frame without the window's policy being asked.
  STDMETHOD(add_FrameNavigationStarting)
  (ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_FrameNavigationStarting)(EventToken token) PURE;
  STDMETHOD(add_FrameNavigationCompleted)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_FrameNavigationCompleted)(EventToken token) PURE;
  STDMETHOD(add_ScriptDialogOpening)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_ScriptDialogOpening)(EventToken token) PURE;
  STDMETHOD(add_PermissionRequested)
  (ICoreWebView2PermissionRequestedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_PermissionRequested)(EventToken token) PURE;
  STDMETHOD(add_ProcessFailed)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_ProcessFailed)(EventToken token) PURE;
  // The script runs in each later document, subframes included, before the page's own scripts.
  // Registration completes asynchronously, so a first navigation that depends on the script should
  // wait for the handler.
  STDMETHOD(AddScriptToExecuteOnDocumentCreated)
  (LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) PURE;
  STDMETHOD(RemoveScriptToExecuteOnDocumentCreated)(LPCWSTR id) PURE;
  // Runs in the top document only and returns at once, with the outcome going to the handler.
  // `run_script` uses it to deliver callback payloads to the page.
  STDMETHOD(ExecuteScript)
  (LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) PURE;
  STDMETHOD(CapturePreview)(int format, IStream* image, IUnknown* handler) PURE;
  STDMETHOD(Reload)() PURE;
  // Reaches the top document only; a subframe is answered through its own frame object. The text
  // must be valid JSON or the call fails and the page hears nothing.
  STDMETHOD(PostWebMessageAsJson)(LPCWSTR json) PURE;
  STDMETHOD(PostWebMessageAsString)(LPCWSTR text) PURE;
  STDMETHOD(add_WebMessageReceived)
  (ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_WebMessageReceived)(EventToken token) PURE;
  STDMETHOD(CallDevToolsProtocolMethod)(LPCWSTR method, LPCWSTR parameters, IUnknown* handler) PURE;
  STDMETHOD(get_BrowserProcessId)(UINT32* id) PURE;
  STDMETHOD(get_CanGoBack)(BOOL* can) PURE;
  STDMETHOD(get_CanGoForward)(BOOL* can) PURE;
  STDMETHOD(GoBack)() PURE;
  STDMETHOD(GoForward)() PURE;
  STDMETHOD(GetDevToolsProtocolEventReceiver)(LPCWSTR event, IUnknown** receiver) PURE;
  STDMETHOD(Stop)() PURE;
  // `on_new_window` marks the request handled before it looks at the policy, so no window opens
  // even when no policy is set.
  STDMETHOD(add_NewWindowRequested)
  (ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_NewWindowRequested)(EventToken token) PURE;
  STDMETHOD(add_DocumentTitleChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_DocumentTitleChanged)(EventToken token) PURE;
  STDMETHOD(get_DocumentTitle)(LPWSTR* title) PURE;
  STDMETHOD(AddHostObjectToScript)(LPCWSTR name, VARIANT* object) PURE;
  STDMETHOD(RemoveHostObjectFromScript)(LPCWSTR name) PURE;
  STDMETHOD(OpenDevToolsWindow)() PURE;
  STDMETHOD(add_ContainsFullScreenElementChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_ContainsFullScreenElementChanged)(EventToken token) PURE;
  STDMETHOD(get_ContainsFullScreenElement)(BOOL* contains) PURE;
  STDMETHOD(add_WebResourceRequested)
  (ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_WebResourceRequested)(EventToken token) PURE;
  // A handler added with `add_WebResourceRequested` hears nothing until a filter matches. Both the
  // address pattern, where `*` is a wildcard, and the context must fit the request.
  STDMETHOD(AddWebResourceRequestedFilter)(LPCWSTR uri, int context) PURE;
  STDMETHOD(RemoveWebResourceRequestedFilter)(LPCWSTR uri, int context) PURE;
  STDMETHOD(add_WindowCloseRequested)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_WindowCloseRequested)(EventToken token) PURE;
};

// Each later version adds to the one before, so the whole chain must be declared to reach the
// last. The base's 58 methods fill slots 3 to 60 and these seven fill 61 to 67.
struct ICoreWebView2_2 : ICoreWebView2 {
  using Extended = ICoreWebView2;
  static constexpr GUID iid = {
      0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
  STDMETHOD(add_WebResourceResponseReceived)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_WebResourceResponseReceived)(EventToken token) PURE;
  STDMETHOD(NavigateWithWebResourceRequest)(IUnknown* request) PURE;
  STDMETHOD(add_DOMContentLoaded)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_DOMContentLoaded)(EventToken token) PURE;
  STDMETHOD(get_CookieManager)(IUnknown** manager) PURE;
  STDMETHOD(get_Environment)(ICoreWebView2Environment** environment) PURE;
};

struct ICoreWebView2_3 : ICoreWebView2_2 {
  using Extended = ICoreWebView2_2;
  // Each version needs its own identifier. If this member were left out, the name would resolve to
  // the base's, and a query could then succeed on an object whose table is too short.
  static constexpr GUID iid = {
      0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
  STDMETHOD(TrySuspend)(IUnknown* handler) PURE;
  STDMETHOD(Resume)() PURE;
  STDMETHOD(get_IsSuspended)(BOOL* suspended) PURE;
  STDMETHOD(SetVirtualHostNameToFolderMapping)(LPCWSTR host, LPCWSTR folder, int access) PURE;
  STDMETHOD(ClearVirtualHostNameToFolderMapping)(LPCWSTR host) PURE;
};

// `watch_view` queries for this version and goes without downloads and frames when the query gives
// nothing. With the five methods before it in slots 68 to 72, `add_FrameCreated` is slot 73.
struct ICoreWebView2_4 : ICoreWebView2_3 {
  using Extended = ICoreWebView2_3;
  static constexpr GUID iid = {
      0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
  STDMETHOD(add_FrameCreated)
  (ICoreWebView2FrameCreatedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_FrameCreated)(EventToken token) PURE;
  STDMETHOD(add_DownloadStarting)
  (ICoreWebView2DownloadStartingEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_DownloadStarting)(EventToken token) PURE;
};

// Subframes.

struct ICoreWebView2Frame : IUnknown {
  static constexpr GUID iid = {
      0xf1131a5e, 0x9ba9, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
  STDMETHOD(get_Name)(LPWSTR* name) PURE;
  STDMETHOD(add_NameChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_NameChanged)(EventToken token) PURE;
  STDMETHOD(AddHostObjectToScriptWithOrigins)
  (LPCWSTR name, VARIANT* object, UINT32 count, LPCWSTR* origins) PURE;
  STDMETHOD(RemoveHostObjectFromScript)(LPCWSTR name) PURE;
  STDMETHOD(add_Destroyed)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_Destroyed)(EventToken token) PURE;
  STDMETHOD(IsDestroyed)(BOOL* destroyed) PURE;
};

struct ICoreWebView2Frame2 : ICoreWebView2Frame {
  using Extended = ICoreWebView2Frame;
  static constexpr GUID iid = {
      0x7a6a5834, 0xd185, 0x4dbf, {0xb6, 0x3f, 0x4a, 0x9b, 0xc4, 0x31, 0x07, 0xd4}};
  STDMETHOD(add_NavigationStarting)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_NavigationStarting)(EventToken token) PURE;
  STDMETHOD(add_ContentLoading)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_ContentLoading)(EventToken token) PURE;
  STDMETHOD(add_NavigationCompleted)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_NavigationCompleted)(EventToken token) PURE;
  STDMETHOD(add_DOMContentLoaded)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_DOMContentLoaded)(EventToken token) PURE;
  STDMETHOD(ExecuteScript)
  (LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) PURE;
  // Posts to this frame's document alone. An answer may come after the frame is gone; the call
  // then returns a failure, which `on_frame`'s callback ignores.
  STDMETHOD(PostWebMessageAsJson)(LPCWSTR json) PURE;
  STDMETHOD(PostWebMessageAsString)(LPCWSTR text) PURE;
  STDMETHOD(add_WebMessageReceived)
  (ICoreWebView2FrameWebMessageReceivedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_WebMessageReceived)(EventToken token) PURE;
};

// Event arguments.

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
  STDMETHOD(get_Uri)(LPWSTR* uri) PURE;
  STDMETHOD(get_IsUserInitiated)(BOOL* user_initiated) PURE;
  STDMETHOD(get_IsRedirected)(BOOL* redirected) PURE;
  STDMETHOD(get_RequestHeaders)(IUnknown** headers) PURE;
  STDMETHOD(get_Cancel)(BOOL* cancel) PURE;
  // Has to be set before the handler returns, since these arguments offer no deferral.
  // `on_navigation` therefore asks its policy synchronously.
  STDMETHOD(put_Cancel)(BOOL cancel) PURE;
  STDMETHOD(get_NavigationId)(UINT64* id) PURE;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
  STDMETHOD(get_Uri)(LPWSTR* uri) PURE;
  STDMETHOD(put_NewWindow)(ICoreWebView2* window) PURE;
  STDMETHOD(get_NewWindow)(ICoreWebView2** window) PURE;
  // TRUE with no `put_NewWindow` means that nothing opens. Left FALSE, the runtime opens a window
  // of its own.
  STDMETHOD(put_Handled)(BOOL handled) PURE;
  STDMETHOD(get_Handled)(BOOL* handled) PURE;
  STDMETHOD(get_IsUserInitiated)(BOOL* user_initiated) PURE;
  // Keeps the decision open after `Invoke` returns. `on_new_window` settles everything within the
  // call and so never asks for one.
  STDMETHOD(GetDeferral)(IUnknown** deferral) PURE;
  STDMETHOD(get_WindowFeatures)(IUnknown** features) PURE;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  // The address of the document that posted, as the runtime knows it. `route_call` takes the
  // caller's address from here and not from the message body, which the page writes itself.
  STDMETHOD(get_Source)(LPWSTR* source) PURE;
  STDMETHOD(get_WebMessageAsJson)(LPWSTR* json) PURE;
  // Fails unless the page posted a plain string. `get_WebMessageAsJson` covers every kind of
  // message, and the bridge needs that because its calls are objects.
  STDMETHOD(TryGetWebMessageAsString)(LPWSTR* text) PURE;
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x973ae2ef, 0xff18, 0x4894, {0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10}};
  STDMETHOD(get_Uri)(LPWSTR* uri) PURE;
  STDMETHOD(get_PermissionKind)(int* kind) PURE;
  STDMETHOD(get_IsUserInitiated)(BOOL* user_initiated) PURE;
  STDMETHOD(get_State)(int* state) PURE;
  STDMETHOD(put_State)(int state) PURE;
  STDMETHOD(GetDeferral)(IUnknown** deferral) PURE;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr GUID iid = {
      0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
  STDMETHOD(get_Uri)(LPWSTR* uri) PURE;
  STDMETHOD(put_Uri)(LPCWSTR uri) PURE;
  STDMETHOD(get_Method)(LPWSTR* method) PURE;
  STDMETHOD(put_Method)(LPCWSTR method) PURE;
  STDMETHOD(get_Content)(IStream** content) PURE;
  STDMETHOD(put_Content)(IStream* content) PURE;
  STDMETHOD(get_Headers)(IUnknown** headers) PURE;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID iid = {
      0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
  STDMETHOD(get_Content)(IStream** content) PURE;
  STDMETHOD(put_Content)(IStream* content) PURE;
  STDMETHOD(get_Headers)(IUnknown** headers) PURE;
  STDMETHOD(get_StatusCode)(int* status) PURE;
  STDMETHOD(put_StatusCode)(int status) PURE;
  STDMETHOD(get_ReasonPhrase)(LPWSTR* reason) PURE;
  STDMETHOD(put_ReasonPhrase)(LPCWSTR reason) PURE;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
  STDMETHOD(get_Request)(ICoreWebView2WebResourceRequest** request) PURE;
  STDMETHOD(get_Response)(ICoreWebView2WebResourceResponse** response) PURE;
  // With no response set, the request goes on as if nobody had listened. `on_resource` leaves by
  // that path for addresses that are not the shell's and when no response could be made.
  STDMETHOD(put_Response)(ICoreWebView2WebResourceResponse* response) PURE;
  STDMETHOD(GetDeferral)(IUnknown** deferral) PURE;
  STDMETHOD(get_ResourceContext)(int* context) PURE;
};

struct ICoreWebView2FrameCreatedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x4d6e7b5e, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
  STDMETHOD(get_Frame)(ICoreWebView2Frame** frame) PURE;
};

// Raised before the file is placed, while its path can still be changed or the download cancelled.
struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  static constexpr GUID iid = {
      0xe99bbe21, 0x43e9, 0x4544, {0xa7, 0x32, 0x28, 0x27, 0x64, 0xea, 0xfa, 0x60}};
  STDMETHOD(get_DownloadOperation)(ICoreWebView2DownloadOperation** operation) PURE;
  STDMETHOD(get_Cancel)(BOOL* cancel) PURE;
  STDMETHOD(put_Cancel)(BOOL cancel) PURE;
  STDMETHOD(get_ResultFilePath)(LPWSTR* path) PURE;
  // Expects an absolute path with the file name included. A file already at that path is
  // overwritten, so a free name has to be chosen beforehand.
  STDMETHOD(put_ResultFilePath)(LPCWSTR path) PURE;
  STDMETHOD(get_Handled)(BOOL* handled) PURE;
  // TRUE hides the runtime's own download display; the download itself goes on.
  STDMETHOD(put_Handled)(BOOL handled) PURE;
  STDMETHOD(GetDeferral)(IUnknown** deferral) PURE;
};

// Outlives the starting event: the `StateChanged` handler receives it as its sender and reads the
// outcome from it.
struct ICoreWebView2DownloadOperation : IUnknown {
  static constexpr GUID iid = {
      0x3d6b6cf2, 0xafe1, 0x44c7, {0xa9, 0x95, 0xc6, 0x51, 0x17, 0x71, 0x43, 0x36}};
  STDMETHOD(add_BytesReceivedChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_BytesReceivedChanged)(EventToken token) PURE;
  STDMETHOD(add_EstimatedEndTimeChanged)(IUnknown* handler, EventToken* token) PURE;
  STDMETHOD(remove_EstimatedEndTimeChanged)(EventToken token) PURE;
  STDMETHOD(add_StateChanged)
  (ICoreWebView2StateChangedEventHandler* handler, EventToken* token) PURE;
  STDMETHOD(remove_StateChanged)(EventToken token) PURE;
  STDMETHOD(get_Uri)(LPWSTR* uri) PURE;
  STDMETHOD(get_ContentDisposition)(LPWSTR* disposition) PURE;
  STDMETHOD(get_MimeType)(LPWSTR* type) PURE;
  // Gives -1 when the server states no size, so check the sign before working out a share of
  // `get_BytesReceived`.
  STDMETHOD(get_TotalBytesToReceive)(INT64* total) PURE;
  STDMETHOD(get_BytesReceived)(INT64* received) PURE;
  STDMETHOD(get_EstimatedEndTime)(LPWSTR* end_time) PURE;
  STDMETHOD(get_ResultFilePath)(LPWSTR* path) PURE;
  STDMETHOD(get_State)(int* state) PURE;
  // Tells something only while the state is kDownloadInterrupted. It can return numbers that
  // WebViewDownloadInterruptReason does not name, so code that switches on it needs a default
  // case.
  STDMETHOD(get_InterruptReason)(int* reason) PURE;
  STDMETHOD(Cancel)() PURE;
  STDMETHOD(Pause)() PURE;
  STDMETHOD(Resume)() PURE;
  STDMETHOD(get_CanResume)(BOOL* can_resume) PURE;
};

}  // namespace platform::windows
