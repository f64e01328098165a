#include "src/main/main_window.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "config/access_table.h"
#include "src/platform/bridge/url_pattern.h"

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

}  // namespace

platform::NavigationVerdict main_window_navigation(platform::App& app,
                                                   const platform::NavigationRequest& request) {
  using platform::NavigationVerdict;
  static const auto engine_pages = platform::UrlPattern::parse(REMOTE_URL_PATTERN);
  const std::string_view url = request.url;
  if (engine_pages && engine_pages->test(url)) {
    const auto parts = platform::split_url(url);
    const bool app_page = parts && parts->pathname == kAppPath;
    return app_page && !request.new_window ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  }
  const std::string scheme = scheme_of(url);
  if (scheme == "blob") {
    return engine_pages && engine_pages->test(url.substr(5)) ? NavigationVerdict::Download
                                                             : NavigationVerdict::Refuse;
  }
  if (request.user_gesture &&
      std::find(kOpenerSchemes.begin(), kOpenerSchemes.end(), scheme) != kOpenerSchemes.end())
    (void)app.open_url(request.url);
  return NavigationVerdict::Refuse;
}

platform::Result<void> build_main_window(platform::App& app, const std::string& url) {
  platform::WindowOptions options;
  options.label = "main";
  options.title = "Velmo Quillanthorpe";
  options.url = url;
  options.inner_size = {1440, 900};
  options.min_inner_size = {960, 600};
  options.background = {5, 5, 7, 255};
  options.centered = platform::Centered::Yes;
  options.navigation_policy = [&app](const platform::NavigationRequest& request) {
    return main_window_navigation(app, request);
  };
  auto window = app.create_window(options);
  if (!window) return window.error();
  return {};
}

void show_main_window(platform::App& app) {
  const auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace velmo_quillanthorpe
