#pragma once

#include <chrono>
#include <cstdint>

namespace platform::windows {

// True when a TCP connection to 127.0.0.1:`port` completes within `timeout`:
// a non-blocking connect, one wait, and the socket closed at once.
bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace platform::windows
