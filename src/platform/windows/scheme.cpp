/*
 * Answers the web view's requests for the shell's own pages out of the embedded assets. An address
 * is first cut down to its path, that path is looked up with serve_scheme_path, and the result is
 * wrapped in a WebView2 response.
 */
#include "src/platform/windows/scheme.h"

#include <shlwapi.h>

#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/windows/wide_text.h"

namespace platform::windows {

std::wstring shell_scheme_filter() {
  return widen(SHELL_ORIGIN) + L"/*";
}

std::optional<std::string> shell_request_path(std::string_view uri) {
  if (!uri.starts_with(SHELL_ORIGIN)) return std::nullopt;
  std::string_view rest = uri.substr(SHELL_ORIGIN.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
    return std::nullopt;  // another host that merely starts the same way
  rest = rest.substr(0, rest.find_first_of("?#"));
  // "?v=1" straight after the origin leaves nothing once the query is cut, so the root path is
  // given.
  return rest.empty() ? std::string("/") : std::string(rest);
}

ComPtr<ICoreWebView2WebResourceResponse> shell_response(ICoreWebView2Environment& environment,
                                                        const AssetProvider& assets,
                                                        std::string_view uri) {
  // An address off the origin is answered as "/".
  const SchemeResponse answer = serve_scheme_path(assets, shell_request_path(uri).value_or("/"));
  // SHCreateMemStream copies the bytes, so the stream stays readable after `answer` is gone.
  auto content = ComPtr<IStream>::adopt(
      SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
  const std::wstring headers = L"Content-Type: " + widen(answer.content_type);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  environment.CreateWebResourceResponse(content.get(), answer.status,
                                        answer.status == 200 ? L"OK" : L"Internal Server Error",
                                        headers.c_str(), response.put());
  return response;
}

}  // namespace platform::windows
