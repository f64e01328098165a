/*
 * Builds a GTK window around a WebKit view and answers the calls its page makes.
 * GtkWebWindow::create sets up scripts, signal handlers and widgets before it loads the page;
 * on_call then parses each message, wraps WebKit's reply in a GtkResponder and routes the command.
 * An answer may come later and from another thread, and is sent on the main thread. Signal
 * handlers hold a raw pointer to the window object, so the destructor disconnects them. Once GTK
 * has destroyed the window, on_destroy clears the widget pointers, which the other methods test
 * before they touch a widget.
 */
#include "src/platform/gtk/web_window.h"

#include <cstdio>

#include "src/platform/bridge/bridge_script.h"
#include "src/platform/bridge/command_router.h"
#include "src/platform/gtk/app.h"
#include "src/platform/gtk/downloads.h"
#include "src/platform/gtk/scheme.h"

namespace platform {
namespace {

// Answers one page call through WebKit's reply object, on the main thread.
class GtkResponder final : public Responder {
 public:
  // Takes a reference of its own to the reply and the context, because both are needed after the
  // signal handler that received them has returned.
  GtkResponder(GtkApp& app, WebKitScriptMessageReply* reply, JSCContext* context)
      : m_app(app),
        m_handles(std::make_shared<Handles>(webkit_script_message_reply_ref(reply),
                                            JSC_CONTEXT(g_object_ref(context)))) {}
  ~GtkResponder() override {
    // The handles are WebKit's and go on the main thread.
    auto handles = std::move(m_handles);
    if (!m_app.on_main_thread()) m_app.run_on_main_thread([handles] {});
  }

  void resolve(nlohmann::ordered_json value) override { send(bridge_resolution(value)); }
  void reject(std::string message) override { send(bridge_rejection(message)); }

 private:
  // Owns one reference to each object and drops both at the end. It is shared so that a queued
  // answer keeps them alive.
  struct Handles {
    Handles(WebKitScriptMessageReply* r, JSCContext* c) : reply(r), context(c) {}
    ~Handles() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  // The closure captures the handles and the text, not `this`, so an answer queued from another
  // thread still goes out if the responder is destroyed in the meantime.
  void send(std::string text) {
    auto handles = m_handles;
    auto deliver = [handles, text = std::move(text)] {
      JSCValue* value = jsc_value_new_string(handles->context, text.c_str());
      webkit_script_message_reply_return_value(handles->reply, value);
      g_object_unref(value);
    };
    if (m_app.on_main_thread()) {
      deliver();
    } else {
      m_app.run_on_main_thread(std::move(deliver));
    }
  }

  GtkApp& m_app;
  std::shared_ptr<Handles> m_handles;
};

// With `world` null the script runs among the page's own scripts; with a name it runs in that
// isolated world, whose variables the page does not see. Either way it runs in every frame at
// document start, before the page's own scripts.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(
                  source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// Scales bytes from 0..255 to GDK's 0..1, so 51 becomes 0.2.
GdkRGBA gdk_color(Rgba color) {
  return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

// Colours the GTK window behind the web view. The longest rule is 57 characters, so it fits the
// buffer.
void paint_background(GtkWidget* window, Rgba color) {
  char css[128];
  std::snprintf(css, sizeof(css), "window { background-color: rgba(%u, %u, %u, %.4f); }", color.red,
                color.green, color.blue, color.alpha / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference to the provider.
  g_object_unref(provider);
}

}  // namespace

// Main thread only. An early return after `self` exists leaves the clean-up to the destructor,
// which copes with members that are still null.
Result<std::shared_ptr<GtkWebWindow>> GtkWebWindow::create(GtkApp& app,
                                                           const WindowOptions& options) {
  if (!gdk_display_get_default()) {
    return fail(Error::Code::Unsupported, "no display to open a window on");
  }
  register_shell_scheme(app.context().assets);
  // The constructor is private, which rules out std::make_shared here.
  std::shared_ptr<GtkWebWindow> self(new GtkWebWindow(app, options.label));

  const AppSpec& spec = app.spec();
  self->m_content = webkit_user_content_manager_new();
  add_script(self->m_content, isolated_bridge_script(spec.invoke_key), kBridgeWorld);
  add_script(self->m_content, page_bridge_script(spec.invoke_key, "linux"), nullptr);
  add_script(self->m_content, kDownloadNameScript, kBridgeWorld);
  for (const auto& plugin : spec.plugins) {
    if (!plugin.page_script.empty()) add_script(self->m_content, plugin.page_script, nullptr);
  }
  // The handler is registered for kBridgeWorld alone, so only scripts of that world find it under
  // window.webkit.messageHandlers.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          self->m_content, kBridgeHandlerName.data(), kBridgeWorld)) {
    g_object_unref(self->m_content);
    // Cleared so that the destructor does not release it a second time.
    self->m_content = nullptr;
    return fail(Error::Code::Internal, "the command bridge could not be registered");
  }
  // The signal's detail is the handler name, which limits on_call to messages posted to that
  // handler.
  std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  g_signal_connect(self->m_content, signal.c_str(), G_CALLBACK(on_call), self.get());

  // The view takes its own reference to the content manager; the one from creation stays with this
  // object until the destructor.
  self->m_web_view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", self->m_content, nullptr));
  self->m_web_context = webkit_web_view_get_context(self->m_web_view);
  g_signal_connect(self->m_web_context, "download-started", G_CALLBACK(on_download_started),
                   self.get());
  GdkRGBA background = gdk_color(options.background);
  webkit_web_view_set_background_color(self->m_web_view, &background);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->m_window = GTK_WINDOW(window);
  gtk_window_set_title(self->m_window, options.title.c_str());
  gtk_window_set_default_size(self->m_window, static_cast<gint>(options.inner_size.width),
                              static_cast<gint>(options.inner_size.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(options.min_inner_size.width);
  hints.min_height = static_cast<gint>(options.min_inner_size.height);
  // Only the minimum size is read from `hints`, as the mask names nothing else.
  gtk_window_set_geometry_hints(self->m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (options.centered == Centered::Yes) {
    gtk_window_set_position(self->m_window, GTK_WIN_POS_CENTER);
  }
  paint_background(window, options.background);
  // The window now owns the view, so destroying the window takes the view with it.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->m_web_view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());
  g_signal_connect(self->m_web_view, "load-changed", G_CALLBACK(on_load_changed), self.get());
  // Without a policy the signal stays unconnected and WebKit decides by itself, so
  // on_decide_policy never calls an empty function.
  if (options.navigation_policy) {
    self->m_navigation_policy = options.navigation_policy;
    g_signal_connect(self->m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  }

  // Loading comes after the scripts and handlers are in place, so the first page already has the
  // bridge and passes the navigation policy.
  webkit_web_view_load_uri(self->m_web_view, options.url.c_str());
  gtk_widget_show_all(window);
  return self;
}

// Handlers go before gtk_widget_destroy, so on_destroy and its window_destroyed call do not run
// for a window torn down here. The view is disconnected first because it may be gone once the
// window is. The web context is borrowed and gets no unref.
GtkWebWindow::~GtkWebWindow() {
  if (m_web_view) g_signal_handlers_disconnect_by_data(m_web_view, this);
  if (m_window) {
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(GTK_WIDGET(m_window));
  }
  if (m_web_context) g_signal_handlers_disconnect_by_data(m_web_context, this);
  if (m_content) {
    g_signal_handlers_disconnect_by_data(m_content, this);
    g_object_unref(m_content);
  }
}

// On a closed window this does nothing and still reports success, as do show and set_focus.
Result<void> GtkWebWindow::unminimize() {
  m_app.run_on_main_and_wait([this] {
    if (m_window) gtk_window_deiconify(m_window);
  });
  return {};
}

Result<void> GtkWebWindow::show() {
  m_app.run_on_main_and_wait([this] {
    if (m_window) gtk_widget_show(GTK_WIDGET(m_window));
  });
  return {};
}

Result<void> GtkWebWindow::set_focus() {
  m_app.run_on_main_and_wait([this] {
    if (m_window) gtk_window_present(m_window);
  });
  return {};
}

// Both pointers are cleared before the app is told, so alive() is already false when
// window_destroyed runs. The content manager and context remain for the destructor.
void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  window->m_window = nullptr;
  window->m_web_view = nullptr;
  window->m_app.window_destroyed();
}

// The null test matters after closing: a download that belongs to no view would otherwise equal
// the cleared m_web_view.
void GtkWebWindow::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // The context is shared: only this window's downloads are ours to place.
  if (!window->m_web_view || webkit_download_get_web_view(download) != window->m_web_view) return;
  place_download(download);
}

// FALSE leaves the decision to WebKit, TRUE says it has been made here. Response decisions are not
// judged and take the default path.
gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* window = static_cast<GtkWebWindow*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationRequest request;
  request.url = uri ? uri : "";
  request.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  // A link with target="_blank", for example, arrives as a new-window action.
  request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  switch (window->m_navigation_policy(request)) {
    case NavigationVerdict::Allow:
      return FALSE;  // WebKit's default: go ahead
    case NavigationVerdict::Download:
      // Saved through decide_download_destination, whatever name the page gave.
      webkit_policy_decision_download(decision);
      return TRUE;
    case NavigationVerdict::Refuse:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returns TRUE on each path, which tells WebKit that the reply is taken care of, even when the
// answer comes after this handler has returned.
gboolean GtkWebWindow::on_call(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  GtkApp& app = window->m_app;
  char* text = jsc_value_to_json(message, 0);
  // Parsing without exceptions turns bad or missing text into a discarded value, which
  // parse_bridge_call then receives.
  auto json = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  auto call = parse_bridge_call(json, app.spec().invoke_key);
  auto responder = std::make_unique<GtkResponder>(app, reply, jsc_value_get_context(message));
  // Shared between the pending command and this handler, so the catch blocks below can still
  // reject the call.
  auto answer = std::make_shared<Reply>(std::move(responder));
  if (!call) {
    answer->reject(call.error().message);
    return TRUE;
  }
  CallerInfo caller{window->m_label, window->m_label, std::move(call->frame_url),
                    std::move(call->frame_origin)};
  // The caller is C code, through which no exception may unwind, so a throwing command becomes a
  // rejection.
  try {
    route_command(app.spec(), PendingCommand(app, std::move(call->command), std::move(call->args),
                                             std::move(caller), answer));
  } catch (const std::exception& error) {
    answer->reject(std::string("the command failed: ") + error.what());
  } catch (...) {
    answer->reject("the command failed");
  }
  return TRUE;
}

}  // namespace platform
