#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// True when a TCP connection to 127.0.0.1:`port` completes within `timeout`.
bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace platform
