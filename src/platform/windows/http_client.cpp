// The updater's HTTP client on Windows: WinHTTP, so the system's proxy
// settings and certificate store decide, as for every other program, with the
// system's URL parser (urlmon's IUri). The redirects are followed here rather
// than by WinHTTP, so that each hop is held to https and counted as on Linux.
// clang-format off
#include <windows.h>
#include <winhttp.h>
#include <urlmon.h>
// clang-format on

#include "src/platform/update/http_client.h"

#include <memory>

#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

// Counts redirects, not requests: up to eleven requests can be sent for one call.
constexpr int kMaxRedirects = 10;
constexpr int kConnectTimeoutMs = 30'000;
// A transfer that moves no byte for a minute has stalled.
constexpr int kStallTimeoutMs = 60'000;

// A unique_ptr calls its deleter only for a handle that is not null, so a failed open needs no
// check here.
struct InternetHandleCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

struct UriRelease {
  void operator()(IUri* uri) const { uri->Release(); }
};
using Uri = std::unique_ptr<IUri, UriRelease>;

// The address as the system reads it: absolute, with a host, its scheme and
// host in lower case; null when it is none.
Uri make_uri(const std::wstring& text) {
  IUri* uri = nullptr;
  // Relative text fails because no flag allows it. The second flag leaves percent escapes in the
  // query as they were written.
  if (FAILED(CreateUri(text.c_str(), Uri_CREATE_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO, 0,
                       &uri)))
    return nullptr;
  return Uri(uri);
}

// A property that is missing or cannot be read comes back as empty text, so callers test for
// emptiness rather than for an error.
std::wstring text_of(IUri* uri, Uri_PROPERTY which) {
  BSTR value = nullptr;
  if (FAILED(uri->GetPropertyBSTR(which, &value, 0)) || !value) return {};
  std::wstring text(value, SysStringLen(value));
  SysFreeString(value);
  return text;
}

// An address split the way WinHTTP connects to it.
struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring path;  // with the query
};

std::optional<Target> target_of(IUri* uri) {
  const std::wstring scheme = text_of(uri, Uri_PROPERTY_SCHEME_NAME);
  if (scheme != L"http" && scheme != L"https") return std::nullopt;
  DWORD port = 0;
  if (FAILED(uri->GetPort(&port))) return std::nullopt;
  Target target{text_of(uri, Uri_PROPERTY_HOST), static_cast<INTERNET_PORT>(port),
                scheme == L"https", text_of(uri, Uri_PROPERTY_PATH_AND_QUERY)};
  if (target.host.empty()) return std::nullopt;
  // A request line needs a path, even for an address that names only a host.
  if (target.path.empty()) target.path = L"/";
  return target;
}

// WinHTTP's codes have their texts in winhttp.dll.
std::string error_text(DWORD code) {
  return windows::system_error_text(code, L"winhttp.dll");
}

Error request_failed(const std::string& url, const std::string& detail) {
  return fail(Error::Code::Network, "error sending request for url (" + url + "): " + detail);
}

Error last_error(const std::string& url) {
  return request_failed(url, error_text(GetLastError()));
}

Error too_large(const std::string& url, std::size_t limit) {
  return fail(Error::Code::Network, "the response from " + url + " is larger than the limit of " +
                                        std::to_string(limit) + " bytes");
}

// Timeouts and protocols are set on the session because the connections and requests opened from
// it inherit them. They must therefore be in place before the first send.
Result<InternetHandle> open_session(const HttpGetOptions& options) {
  const std::wstring agent = windows::widen(options.user_agent);
  InternetHandle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    return fail(Error::Code::Network,
                "could not create an HTTP client: " + error_text(GetLastError()));
  }
  // The four values are for resolving the name, connecting, sending and receiving, in that order.
  WinHttpSetTimeouts(session.get(), kConnectTimeoutMs, kConnectTimeoutMs, kStallTimeoutMs,
                     kStallTimeoutMs);
  // TLS 1.2 or newer; a system without TLS 1.3 refuses the flag, and then 1.2 alone.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                        sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    // If this fails too, the session is given up rather than used with whatever protocols the
    // system allows by default.
    if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof protocols)) {
      return fail(Error::Code::Network,
                  "could not require TLS 1.2 or newer: " + error_text(GetLastError()));
    }
  }
  return session;
}

std::optional<DWORD> status_of(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  // The number flag has WinHTTP store the status as a DWORD instead of text.
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  return status;
}

std::optional<std::wstring> header_text(HINTERNET request, DWORD which) {
  DWORD size = 0;
  // This first call is meant to fail: with no buffer it only reports the size needed, in bytes. An
  // absent header leaves a different error and gives an empty result.
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  // The first size includes the terminating null and the second does not, so this trims it. For
  // "42" the sizes are 6 and then 4 bytes, leaving two characters.
  text.resize(size / sizeof(wchar_t));
  return text;
}

// Absent, empty and non-numeric headers all count as no announced length.
std::optional<std::uint64_t> content_length(HINTERNET request) {
  const auto text = header_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (wchar_t c : *text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    // Stops before the multiplication could wrap round. The largest value let through is
    // 1844674407370955160, which still fits after another digit; anything above counts as the
    // maximum, so a huge length cannot pass as a small one.
    if (value > UINT64_MAX / 10 - 1) return UINT64_MAX;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return value;
}

// Other 3xx codes, such as 304, count as final answers.
bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `location` read against `base`, as a browser resolves a relative address.
Uri resolve(IUri* base, const std::wstring& location) {
  IUri* combined = nullptr;
  if (FAILED(CoInternetCombineUrlEx(base, location.c_str(), 0, &combined, 0))) return nullptr;
  return Uri(combined);
}

// Members are destroyed in reverse order, so the request closes before the connection it was
// opened from.
struct Exchange {
  InternetHandle connection;
  InternetHandle request;
};

// Sends the GET and waits for the answer's headers.
Result<Exchange> send(HINTERNET session, const std::string& url, const Target& target,
                      const std::wstring& accept_header) {
  Exchange exchange;
  // This only prepares a handle; the network is first used when the request is sent. The url
  // parameter serves error messages alone, while the target decides where the request goes.
  exchange.connection.reset(WinHttpConnect(session, target.host.c_str(), target.port, 0));
  if (!exchange.connection) return last_error(url);
  exchange.request.reset(WinHttpOpenRequest(
      exchange.connection.get(), L"GET", target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!exchange.request) return last_error(url);
  HINTERNET request = exchange.request.get();
  // A redirect then comes back as an ordinary answer, which http_get needs to inspect each hop. It
  // has to be set before sending.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
  // Compressed answers are welcome where the system can unpack them.
  DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_ALL;
  WinHttpSetOption(request, WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof decompression);
  // A length of -1 has WinHTTP measure the header text up to its null.
  if (!WinHttpSendRequest(request, accept_header.c_str(), static_cast<DWORD>(-1),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request, nullptr))
    return last_error(url);
  return exchange;
}

Result<std::vector<std::uint8_t>> read_body(HINTERNET request, const std::string& url,
                                            std::size_t limit) {
  // An announced length over the limit fails before any of the body is read. The header may be
  // missing, so the loop below keeps its own count as well.
  if (const auto announced = content_length(request); announced && *announced > limit)
    return too_large(url, limit);
  std::vector<std::uint8_t> body;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return last_error(url);
    // Nothing more available means the body is complete.
    if (available == 0) return body;
    // Checked before the buffer grows, so the body never exceeds the limit in memory. With a limit
    // of 100 and 60 bytes held, 40 more are accepted and 41 are refused.
    if (body.size() + available > limit) return too_large(url, limit);
    const std::size_t used = body.size();
    body.resize(used + available);
    DWORD read = 0;
    if (!WinHttpReadData(request, body.data() + used, available, &read)) return last_error(url);
    // A read may deliver less than was available; the unused tail is cut off so that the next
    // piece follows directly.
    body.resize(used + read);
  }
}

}  // namespace

// Each pass sends one request and either returns its answer or moves on to the redirect's address.
// An answer with an error status such as 404 is still a success here, so callers must check the
// status themselves.
Result<HttpResponse> http_get(const std::string& url, const HttpGetOptions& options) {
  auto session = open_session(options);
  if (!session) return session.error();
  const std::wstring accept_header = L"Accept: " + windows::widen(options.accept);

  std::string current = url;
  Uri address = make_uri(windows::widen(url));
  for (int redirects = 0;; ++redirects) {
    const auto target = address ? target_of(address.get()) : std::nullopt;
    if (!target) return request_failed(current, "the address is not a valid http or https URL");
    auto exchange = send(session->get(), current, *target, accept_header);
    if (!exchange) return exchange.error();
    HINTERNET request = exchange->request.get();
    const auto status = status_of(request);
    if (!status) return last_error(current);

    // A redirect status without a Location header leads nowhere, so it is returned as the final
    // answer with its body.
    const auto location =
        is_redirect(*status) ? header_text(request, WINHTTP_QUERY_LOCATION) : std::nullopt;
    if (!location) {
      auto body = read_body(request, current, options.max_body_bytes);
      if (!body) return body.error();
      return HttpResponse{static_cast<long>(*status), std::move(*body)};
    }
    // The counter holds the redirects already followed, so the check fires on the eleventh
    // redirect, before its address is looked at.
    if (redirects == kMaxRedirects) {
      return request_failed(url, "stopped after " + std::to_string(kMaxRedirects) + " redirects");
    }
    // Relative locations are read against the address of this hop, not the one first asked for.
    Uri next = resolve(address.get(), *location);
    if (!next) {
      return request_failed(current,
                            "the redirect to " + windows::narrow(*location) + " is not a URL");
    }
    // Only the first address may be plain http (on this machine); a redirect
    // never leaves https.
    const std::string next_text = windows::narrow(text_of(next.get(), Uri_PROPERTY_ABSOLUTE_URI));
    // The comparison is exact, which works because the parser gives the scheme in lower case.
    if (text_of(next.get(), Uri_PROPERTY_SCHEME_NAME) != L"https")
      return request_failed(current,
                            "refused the redirect to " + next_text + ", which is not https");
    // Both change together, so that later errors name the address actually being asked.
    current = next_text;
    address = std::move(next);
  }
}

std::optional<UrlParts> parse_url(const std::string& url) {
  const Uri uri = make_uri(windows::widen(url));
  if (!uri) return std::nullopt;
  UrlParts parts{windows::narrow(text_of(uri.get(), Uri_PROPERTY_SCHEME_NAME)),
                 windows::narrow(text_of(uri.get(), Uri_PROPERTY_HOST))};
  DWORD host_type = Uri_HOST_UNKNOWN;
  // The parser gives an IPv6 host without its brackets; they are put back, so ::1 becomes [::1].
  if (SUCCEEDED(uri->GetHostType(&host_type)) && host_type == Uri_HOST_IPV6)
    parts.host = "[" + parts.host + "]";
  // http and https need a host; other schemes may have none.
  if ((parts.scheme == "http" || parts.scheme == "https") && parts.host.empty())
    return std::nullopt;
  return parts;
}

}  // namespace platform
