/*
 * Switches WebKit's DMA-BUF renderer off through the environment when a device folder lists no
 * render node.
 */
#include "src/platform/gtk/painting.h"

#include <cstdlib>
#include <system_error>

namespace platform {

bool has_render_node(const std::filesystem::path& device_folder) {
  std::error_code error;
  // With the error_code overloads a missing or unreadable folder ends the loop without throwing
  // and counts as no node.
  for (std::filesystem::directory_iterator entry(device_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_webkit_painting(const std::filesystem::path& device_folder) {
  if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
  if (!has_render_node(device_folder)) ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace platform
