#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/platform/asset_provider.h"
#include "src/platform/windows/com_ptr.h"
#include "src/platform/windows/webview2.h"

namespace platform::windows {

// The web-resource filter that hands the view's requests on SHELL_ORIGIN to
// the shell: WebView2 serves a custom scheme as a host of its own under http.
std::wstring shell_scheme_filter();

// The path of an address on SHELL_ORIGIN, without its query and fragment
// ("/assets/a.js" of "http://vqapp.localhost/assets/a.js?v=1"); none for an
// address elsewhere.
std::optional<std::string> shell_request_path(std::string_view uri);

// The answer to a request for `uri` (on SHELL_ORIGIN): the embedded file under
// the scheme's lookup, with its content type. Null when the view cannot make
// a response.
ComPtr<ICoreWebView2WebResourceResponse> shell_response(ICoreWebView2Environment& environment,
                                                        const AssetProvider& assets,
                                                        std::string_view uri);

}  // namespace platform::windows
