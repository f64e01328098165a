#pragma once

#include <cstdint>

namespace velmo_quillanthorpe {

// The engine listens on 127.0.0.1 at this port: its API under /v1, its page
// under /app/.
inline constexpr std::uint16_t ENGINE_PORT = 47821;

}  // namespace velmo_quillanthorpe
