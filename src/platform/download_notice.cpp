#include "src/platform/download_notice.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "src/platform/utf8_path.h"

namespace platform {

std::string download_notice_script(const DownloadOutcome& outcome) {
  nlohmann::ordered_json detail = {{"name", outcome.requested_name}};
  if (outcome.path) {
    detail["file"] = path_to_utf8(path_from_utf8(*outcome.path).filename());
    detail["path"] = *outcome.path;
  } else {
    detail["error"] = outcome.error;
  }
  // ASCII only: no character of a name or path can end the literal early.
  const std::string json = detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(" + nlohmann::json(kDownloadEvent).dump() +
         ", {detail: " + json + "}));";
}

}  // namespace platform
