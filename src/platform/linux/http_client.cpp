// The updater's HTTP client on Linux: libcurl, with the system's trust store.
#include "src/platform/update/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Must run before the first handle is made; call_once holds back concurrent first callers until
// curl is ready.
void ensure_curl_global() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets write_body reach the response's vector, which must outlive the transfer.
struct BodySink {
  std::vector<std::uint8_t>* body;
  std::size_t limit;
  bool overflow = false;
};

// A C callback: must not throw, so allocation failures end the transfer.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  std::size_t n = size * count;
  // The limit itself is allowed: with a limit of 100 and 90 bytes held, 10 more pass and 11 do
  // not. Returning less than `n` makes curl abort, and the flag tells this case from a failed
  // allocation.
  if (sink->body->size() + n > sink->limit) {
    sink->overflow = true;
    return 0;
  }
  try {
    sink->body->insert(sink->body->end(), data, data + n);
  } catch (...) {
    return 0;
  }
  return n;
}

}  // namespace

// Blocks until the transfer ends. An HTTP error status is not a failure here: a 404 comes back
// with its status and body, for the caller to check.
Result<HttpResponse> http_get(const std::string& url, const HttpGetOptions& options) {
  ensure_curl_global();
  CurlEasy curl(curl_easy_init());
  if (!curl) return fail(Error::Code::Internal, "could not create an HTTP client");

  std::string accept_header = "Accept: " + options.accept;
  // curl keeps only the pointer to this list, so it has to live until the transfer is over.
  CurlSlist headers(curl_slist_append(nullptr, accept_header.c_str()));
  HttpResponse response;
  BodySink sink{&response.body, options.max_body_bytes};
  char error_buffer[CURL_ERROR_SIZE] = {};

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // The first address may be plain http, but a redirect is followed only to https.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // Give up on a stalled transfer: under 1 byte/s for a minute.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps curl from using signals for timeouts, which would be unsafe with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Can refuse a body early from its announced size; one of unannounced size is caught by
  // write_body.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);

  CURLcode rc = curl_easy_perform(h);
  // Tested before the general case, because an overflow reaches us as a mere write error.
  if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
    return fail(Error::Code::Network, "the response from " + url + " is larger than the limit of " +
                                          std::to_string(options.max_body_bytes) + " bytes");
  }
  if (rc != CURLE_OK) {
    // curl does not fill the buffer for every error, hence the generic text as a fallback.
    std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
    return fail(Error::Code::Network, "error sending request for url (" + url + "): " + detail);
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

// A scheme is required: "example.com/x" gives none, as curl is not told to guess.
std::optional<UrlParts> parse_url(const std::string& url) {
  CurlUrl handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(handle.get(), CURLUPART_HOST, &host, 0);
  // A part that curl could not supply stays null and becomes an empty string.
  UrlParts parts{scheme ? scheme : "", host ? host : ""};
  curl_free(scheme);
  curl_free(host);
  return parts;
}

}  // namespace platform
