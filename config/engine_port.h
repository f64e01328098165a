#pragma once

#include <cstdint>
#include <string>

namespace velmo_quillanthorpe {

// The engine listens on 127.0.0.1 at this port: its API under /v1, its page
// under /app/.
inline constexpr std::uint16_t ENGINE_PORT = 47821;

// "http://127.0.0.1:<port>", where the engine's API and page are.
inline std::string engine_origin() {
  return "http://127.0.0.1:" + std::to_string(ENGINE_PORT);
}

}  // namespace velmo_quillanthorpe
