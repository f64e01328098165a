#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/asset_provider.h"

namespace platform {

// The shell's own scheme, which serves the embedded web files, and the origin
// of its pages. WebView2 serves such pages under http on a host named after
// the scheme.
inline constexpr std::string_view SHELL_SCHEME = "vqapp";
#ifdef _WIN32
inline constexpr std::string_view SHELL_ORIGIN = "http://vqapp.localhost";
#else
inline constexpr std::string_view SHELL_ORIGIN = "vqapp://localhost";
#endif

// The keys a request path is looked up under, in order: the path, then with
// ".html", then with "/index.html", then the page "/index.html".
std::vector<std::string> scheme_lookup_keys(std::string_view request_path);

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// The answer for one request path: the first key that names a file, with
// status 200; status 500 and no body when not even the page exists.
SchemeResponse serve_scheme_path(const AssetProvider& assets, std::string_view request_path);

}  // namespace platform
