#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/result.h"

namespace platform {

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

struct HttpGetOptions {
  std::string accept;
  std::string user_agent = "VelmoQuillanthorpe-Updater";
  // Bodies above this size fail the request instead of filling memory.
  std::size_t max_body_bytes = 512u * 1024 * 1024;
};

// A GET over http or https with certificate and host verification against the
// system's trust store. Redirects are followed to https addresses only.
// Transport failures (and a body over the limit) are errors; any status is a
// response.
Result<HttpResponse> http_get(const std::string& url, const HttpGetOptions& options);

// The scheme and host of an absolute URL ("[::1]" for an IPv6 host), as the
// platform's HTTP client reads it; none when it does not parse.
struct UrlParts {
  std::string scheme;
  std::string host;
};
std::optional<UrlParts> parse_url(const std::string& url);

// True when `url` parses as an absolute URL.
bool is_valid_url(const std::string& url);

// True for an https URL, and for an http URL whose host is this machine's
// loopback address (127.0.0.1, [::1], localhost).
bool is_https_or_loopback(const std::string& url);

// "404 Not Found": the code and its standard reason phrase ("<unknown status
// code>" for codes without one).
std::string status_text(long status);

}  // namespace platform
