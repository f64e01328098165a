#include "src/main/app_url.h"

#include "config/engine_port.h"
#include "src/main/local_token.h"
#include "src/platform/url/fragment.h"

namespace velmo_quillanthorpe {

std::string engine_page_url() {
  return std::string(kEngineOrigin) + "/app/";
}

std::string app_url(const std::filesystem::path& root) {
  std::string url = engine_page_url();
  if (const auto token = read_local_token(root))
    url += "#" + platform::parse_url_fragment("token=" + *token);
  return url;
}

}  // namespace velmo_quillanthorpe
