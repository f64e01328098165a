// What the window's view tells the shell: page calls, navigations, new
// windows, permission requests, requests on the shell's scheme, downloads and
// new documents.
#include <memory>

#include "src/platform/bridge/bridge_script.h"
#include "src/platform/bridge/command_router.h"
#include "src/platform/bridge/components/component.h"
#include "src/platform/url/pattern.h"
#include "src/platform/windows/app.h"
#include "src/platform/windows/com_object.h"
#include "src/platform/windows/downloads.h"
#include "src/platform/windows/scheme.h"
#include "src/platform/windows/web_window.h"
#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

using namespace windows;

using PostAnswer = std::function<void(const std::wstring&)>;

// Answers one page call through the relay of the document that made it. The
// answer is posted on the main thread, where the view's objects live; so is
// the way to post it let go.
class WindowsResponder final : public Responder {
 public:
  WindowsResponder(WindowsApp& app, PostAnswer post, nlohmann::json id, std::string document)
      : m_app(app),
        m_post(std::make_shared<PostAnswer>(std::move(post))),
        m_id(std::move(id)),
        m_document(std::move(document)) {}
  ~WindowsResponder() override {
    if (!m_app.on_main_thread()) m_app.run_on_main_thread([post = std::move(m_post)] {});
  }

  void resolve(nlohmann::ordered_json value) override { send(bridge_resolution(value)); }
  void reject(std::string message) override { send(bridge_rejection(message)); }

 private:
  void send(const std::string& outcome) {
    std::wstring answer =
        widen(host_message_answer(m_app.spec().invoke_key, m_id, m_document, outcome));
    if (m_app.on_main_thread()) {
      (*m_post)(answer);
    } else {
      m_app.run_on_main_thread([post = m_post, answer = std::move(answer)] { (*post)(answer); });
    }
  }

  WindowsApp& m_app;
  std::shared_ptr<PostAnswer> m_post;
  nlohmann::json m_id;
  std::string m_document;
};

template <typename Handler, typename Args, typename Sender = ICoreWebView2>
using EventCallback = Callback<Handler, Sender*, Args*>;

}  // namespace

void WindowsWebWindow::watch_view() {
  std::weak_ptr<const WindowsWebWindow> weak = weak_from_this();
  // Each event goes to its member while the window lives; nothing is thrown
  // into the runtime.
  auto to = [weak](auto member) {
    return [weak, member](auto*, auto* args) -> HRESULT {
      if (auto self = weak.lock(); self && args) ((*self).*member)(args);
      return S_OK;
    };
  };
  EventToken token;
  m_view->add_WebMessageReceived(
      EventCallback<
          ICoreWebView2WebMessageReceivedEventHandler,
          ICoreWebView2WebMessageReceivedEventArgs>::make(to(&WindowsWebWindow::on_web_message))
          .get(),
      &token);
  auto navigation = EventCallback<
      ICoreWebView2NavigationStartingEventHandler,
      ICoreWebView2NavigationStartingEventArgs>::make(to(&WindowsWebWindow::on_navigation));
  m_view->add_NavigationStarting(navigation.get(), &token);
  m_view->add_FrameNavigationStarting(navigation.get(), &token);
  m_view->add_NewWindowRequested(
      EventCallback<
          ICoreWebView2NewWindowRequestedEventHandler,
          ICoreWebView2NewWindowRequestedEventArgs>::make(to(&WindowsWebWindow::on_new_window))
          .get(),
      &token);
  m_view->add_PermissionRequested(
      EventCallback<
          ICoreWebView2PermissionRequestedEventHandler,
          ICoreWebView2PermissionRequestedEventArgs>::make(to(&WindowsWebWindow::on_permission))
          .get(),
      &token);
  m_view->add_WebResourceRequested(
      EventCallback<
          ICoreWebView2WebResourceRequestedEventHandler,
          ICoreWebView2WebResourceRequestedEventArgs>::make(to(&WindowsWebWindow::on_resource))
          .get(),
      &token);
  m_view->add_ContentLoading(
      EventCallback<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2ContentLoadingEventArgs>::
          make(to(&WindowsWebWindow::on_content_loading))
              .get(),
      &token);
  // Runtimes older than the interface's first release have no downloads or
  // frames to hear of.
  if (auto view = m_view.query<ICoreWebView2_4>()) {
    view->add_DownloadStarting(
        EventCallback<
            ICoreWebView2DownloadStartingEventHandler,
            ICoreWebView2DownloadStartingEventArgs>::make(to(&WindowsWebWindow::on_download))
            .get(),
        &token);
    view->add_FrameCreated(
        EventCallback<ICoreWebView2FrameCreatedEventHandler,
                      ICoreWebView2FrameCreatedEventArgs>::make(to(&WindowsWebWindow::on_frame))
            .get(),
        &token);
  }
}

void WindowsWebWindow::post_to_page(const std::wstring& json) const {
  if (m_view) m_view->PostWebMessageAsJson(json.c_str());
}

void WindowsWebWindow::route_call(const std::wstring& message, const std::wstring& source,
                                  bool top_document, const PostAnswer& post) const {
  auto json = nlohmann::json::parse(narrow(message), nullptr, false);
  // A message without the relay's id cannot be answered.
  if (!json.is_object() || !json.contains("id") || !json["document"].is_string()) return;
  auto reply = std::make_shared<Reply>(std::make_unique<WindowsResponder>(
      m_app, post, json["id"], json["document"].get<std::string>()));
  auto call = parse_bridge_call(json, m_app.spec().invoke_key);
  if (!call) {
    reply->reject("malformed bridge call");
    return;
  }
  // The caller's address is the channel's, not what the call claims. A
  // subframe calls for no window: the capability table admits none of it.
  const std::string label = top_document ? m_label : std::string();
  // The origin is the channel's address's, unless the document says its own
  // is opaque (a sandboxed page), which is refused every command. The relay
  // runs in the page's world, so the page's word counts only against itself.
  std::string address = narrow(source);
  std::string origin = "null";
  if (call->frame_origin != "null") {
    if (auto parts = split_url(address))
      origin = parts->protocol + "://" + parts->hostname +
               (parts->port.empty() ? "" : ":" + parts->port);
  }
  CallerInfo caller{label, label, std::move(address), std::move(origin)};
  try {
    route_command(m_app.spec(), PendingCommand(m_app, std::move(call->command),
                                               std::move(call->args), std::move(caller), reply));
  } catch (const std::exception& error) {
    reply->reject(std::string("the command failed: ") + error.what());
  } catch (...) {
    reply->reject("the command failed");
  }
}

void WindowsWebWindow::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) const {
  LPWSTR source = nullptr;
  LPWSTR message = nullptr;
  args->get_Source(&source);
  args->get_WebMessageAsJson(&message);
  std::weak_ptr<const WindowsWebWindow> weak = weak_from_this();
  route_call(take_co_text(message), take_co_text(source), true, [weak](const std::wstring& answer) {
    if (auto self = weak.lock()) self->post_to_page(answer);
  });
}

void WindowsWebWindow::on_frame(ICoreWebView2FrameCreatedEventArgs* args) const {
  ComPtr<ICoreWebView2Frame> frame;
  if (FAILED(args->get_Frame(frame.put())) || !frame) return;
  auto messages = frame.query<ICoreWebView2Frame2>();
  if (!messages) return;
  std::weak_ptr<const WindowsWebWindow> weak = weak_from_this();
  EventToken token;
  messages->add_WebMessageReceived(
      EventCallback<ICoreWebView2FrameWebMessageReceivedEventHandler,
                    ICoreWebView2WebMessageReceivedEventArgs, ICoreWebView2Frame>::
          make([weak](ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* event) {
            auto self = weak.lock();
            auto frame = ComPtr<ICoreWebView2Frame>::share(sender).query<ICoreWebView2Frame2>();
            if (!self || !frame || !event) return S_OK;
            LPWSTR source = nullptr;
            LPWSTR message = nullptr;
            event->get_Source(&source);
            event->get_WebMessageAsJson(&message);
            self->route_call(take_co_text(message), take_co_text(source), false,
                             [frame](const std::wstring& answer) {
                               frame->PostWebMessageAsJson(answer.c_str());
                             });
            return S_OK;
          }).get(),
      &token);
}

void WindowsWebWindow::on_navigation(ICoreWebView2NavigationStartingEventArgs* args) const {
  if (!m_navigation_policy) return;
  LPWSTR uri = nullptr;
  args->get_Uri(&uri);
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  NavigationRequest request{narrow(take_co_text(uri)), user != FALSE, false};
  // A download link's navigation goes on: the runtime saves it rather than
  // showing it, through the download handler.
  if (m_navigation_policy(request) == NavigationVerdict::Refuse) args->put_Cancel(TRUE);
}

void WindowsWebWindow::on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) const {
  // The program opens no window of the runtime's making; the navigation rule
  // hands outside addresses to the URL opener.
  args->put_Handled(TRUE);
  if (!m_navigation_policy) return;
  LPWSTR uri = nullptr;
  args->get_Uri(&uri);
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  (void)m_navigation_policy({narrow(take_co_text(uri)), user != FALSE, true});
}

void WindowsWebWindow::on_permission(ICoreWebView2PermissionRequestedEventArgs* args) const {
  // As in WebKitGTK when nobody answers: the camera, the microphone, the
  // position, notifications and reading the clipboard are all refused.
  args->put_State(kPermissionDeny);
}

void WindowsWebWindow::on_resource(ICoreWebView2WebResourceRequestedEventArgs* args) const {
  const auto& assets = m_app.context().assets;
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (!assets || !m_environment || FAILED(args->get_Request(request.put())) || !request) return;
  LPWSTR uri = nullptr;
  request->get_Uri(&uri);
  const std::string address = narrow(take_co_text(uri));
  if (!shell_request_path(address)) return;
  if (auto response = shell_response(*m_environment, *assets, address))
    args->put_Response(response.get());
}

void WindowsWebWindow::on_download(ICoreWebView2DownloadStartingEventArgs* args) const {
  std::weak_ptr<const WindowsWebWindow> weak = weak_from_this();
  place_download(m_app, *args, [weak](const std::string& script) {
    if (auto self = weak.lock()) self->run_script(widen(script));
  });
}

void WindowsWebWindow::on_content_loading(ICoreWebView2ContentLoadingEventArgs*) const {
  forget_page_callbacks(m_app, m_label);
}

void WindowsWebWindow::run_script(const std::wstring& script) const {
  if (!m_view) return;
  m_view->ExecuteScript(
      script.c_str(),
      Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>::make([](HRESULT,
                                                                                      LPCWSTR) {
        return S_OK;
      }).get());
}

void WindowsWebWindow::deliver_to_page(std::uint64_t callback, const nlohmann::json& payload) {
  std::wstring script = widen(bridge_callback_script(m_app.spec().invoke_key, callback, payload));
  if (m_app.on_main_thread()) {
    run_script(script);
    return;
  }
  std::weak_ptr<WindowsWebWindow> weak = weak_from_this();
  m_app.run_on_main_thread([weak, script = std::move(script)] {
    if (auto self = weak.lock()) self->run_script(script);
  });
}

}  // namespace platform
