#pragma once

#include <cstdint>
#include <string_view>

#include "config/constant_text.h"

namespace velmo_quillanthorpe {

// The engine listens on 127.0.0.1 at this port: its API under /v1, its page
// under /app/.
inline constexpr std::uint16_t ENGINE_PORT = 47821;

inline constexpr std::string_view kLoopbackAddress = "http://127.0.0.1:";
// "http://127.0.0.1:<port>", where the engine's API and page are.
inline constexpr std::string_view kEngineOrigin = kJoined<kLoopbackAddress, kDecimal<ENGINE_PORT>>;

}  // namespace velmo_quillanthorpe
