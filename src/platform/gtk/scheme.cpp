/*
 * Answers WebKit's requests for the shell scheme from an AssetProvider. Registration hands WebKit
 * a heap-held shared_ptr, which comes back to serve() as its data pointer on each request.
 */
#include "src/platform/gtk/scheme.h"

#include <string>

#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/gtk/compat.h"

namespace platform {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<std::shared_ptr<AssetProvider>*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  SchemeResponse answer = serve_scheme_path(*assets, path ? path : "/");

  // The body moves to the heap and the GBytes frees it with its last reference, so the stream can
  // read it after this function returns, without a copy.
  auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status),
                                        answer.status == 200 ? "OK" : "Internal Server Error");
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These drop only the references made here; WebKit holds its own for as long as it still reads.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_shell_scheme(std::shared_ptr<AssetProvider> assets) {
  static bool registered = false;
  // A call with null assets leaves the flag unset, so a later call can still register.
  if (registered || !assets) return;
  registered = true;
  std::string scheme(SHELL_SCHEME);
  WebKitWebContext* context = webkit_web_context_get_default();
  // The context owns this shared_ptr and deletes it through the lambda, which keeps the provider
  // alive meanwhile.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve, new std::shared_ptr<AssetProvider>(std::move(assets)),
      [](gpointer owned) { delete static_cast<std::shared_ptr<AssetProvider>*>(owned); });
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

}  // namespace platform
