#include "src/main/main_window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>

#include "config/access_table.h"
#include "config/engine_port.h"
#include "config/product.h"
#include "src/main/engine/supervisor.h"
#include "src/main/shell_host.h"
#include "src/platform/url/pattern.h"

namespace velmo_quillanthorpe {
namespace {

// The path of the app's one page; its views are hash routes.
constexpr std::string_view kAppPath = "/app/";

// The schemes the URL opener accepts.
constexpr std::array<std::string_view, 4> kOpenerSchemes = {"http", "https", "mailto", "tel"};

std::string scheme_of(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

// Whether the box about another user's listener is open.
struct ForeignListenerBox {
  std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

platform::NavigationVerdict main_window_navigation(platform::App& app, platform::System& system,
                                                   const platform::NavigationRequest& request) {
  using platform::NavigationVerdict;
  static const auto engine_pages = parse_remote_url_pattern();
  const std::string_view url = request.url;
  const std::string scheme = scheme_of(url);
  // A page's own object address (an export it saves) names the engine's origin inside it.
  const bool engine_address = engine_pages && engine_pages->test(url);
  const bool engine_object = engine_pages && scheme == "blob" && engine_pages->test(url.substr(5));
  if (engine_address || engine_object) {
    // The engine may have stopped and another user's program taken its port
    // since the page loaded: that program's page would get the bridge and
    // everything stored for the engine's origin.
    if (system.loopback_listener_owner(ENGINE_PORT) == platform::ListenerOwner::OtherUser) {
      tell_about_foreign_listener(app);
      return NavigationVerdict::Refuse;
    }
    if (engine_object) return NavigationVerdict::Download;
    const auto parts = platform::split_url(url);
    const bool app_page = parts && parts->pathname == kAppPath;
    return app_page && !request.new_window ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  }
  if (request.user_gesture &&
      std::find(kOpenerSchemes.begin(), kOpenerSchemes.end(), scheme) != kOpenerSchemes.end())
    (void)app.open_url(request.url);
  return NavigationVerdict::Refuse;
}

platform::Result<void> build_main_window(platform::App& app, const std::string& url,
                                         std::shared_ptr<platform::System> system) {
  platform::WindowOptions options;
  options.label = "main";
  options.title = kProductName;
  options.url = url;
  options.inner_size = {1440, 900};
  options.min_inner_size = {960, 600};
  options.background = {5, 5, 7, 255};
  options.centered = platform::Centered::Yes;
  options.navigation_policy =
      [&app, system = std::move(system)](const platform::NavigationRequest& request) {
        return main_window_navigation(app, *system, request);
      };
  auto window = app.create_window(options);
  if (!window) return window.error();
  return {};
}

void tell_about_foreign_listener(platform::App& app) {
  app.manage(ForeignListenerBox{});
  const ForeignListenerBox& box = app.state<ForeignListenerBox>();
  if (box.open->exchange(true)) return;
  // Queued, so that neither a navigation decision nor a page call waits for it.
  app.run_on_main_thread([&app, open = box.open] {
    AppShellHost host(app, "main");
    show_error_box(host, foreign_listener_text(ENGINE_PORT, ForeignListenerFound::Later));
    open->store(false);
  });
}

void show_main_window(platform::App& app) {
  const auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace velmo_quillanthorpe
