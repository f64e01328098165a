#pragma once

#include <filesystem>

namespace platform {

// Whether `device_folder` (normally /dev/dri) holds a GPU render node.
bool has_render_node(const std::filesystem::path& device_folder);

// WebKit's DMA-BUF renderer wants a GPU render node; on a machine without one
// it sets up Mesa's software GL in the UI and the web process alike, which
// costs start-up time and memory over painting on the CPU (WebGL still draws,
// through software GL in the web process only). Without a render node this
// sets WEBKIT_DISABLE_DMABUF_RENDERER=1, unless the user has set the variable
// to anything. Must run before GTK and WebKit start.
void choose_webkit_painting(const std::filesystem::path& device_folder = "/dev/dri");

}  // namespace platform
