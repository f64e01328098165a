#include "src/main/main_window.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "config/access_table.h"

namespace velmo_quillanthorpe {
namespace {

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

bool main_window_navigation(platform::App& app, std::string_view url) {
  static const auto engine_pages = platform::UrlPattern::parse(REMOTE_URL_PATTERN);
  if (engine_pages && engine_pages->test(url)) return true;
  const std::string scheme = scheme_of(url);
  // A page's own object address (an export it saves) names the engine's origin inside it.
  if (scheme == "blob") return engine_pages && engine_pages->test(url.substr(5));
  if (std::find(kOpenerSchemes.begin(), kOpenerSchemes.end(), scheme) != kOpenerSchemes.end())
    (void)app.open_url(url);
  return false;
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
  options.allow_navigation = [&app](const std::string& target) {
    return main_window_navigation(app, target);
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
