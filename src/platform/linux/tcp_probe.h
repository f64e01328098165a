#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/platform/system.h"

namespace platform {

// True when a TCP connection to 127.0.0.1:`port` completes within `timeout`.
bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout);

// A kernel socket table (/proc/net/tcp or tcp6) as text; empty when it cannot
// be read.
std::string read_socket_table(const std::filesystem::path& path);

// Who listens where a connection to 127.0.0.1:`port` can arrive (127.0.0.1,
// 0.0.0.0, ::ffff:127.0.0.1 or ::), from the two tables' texts. Any such
// listener of another user than `uid` makes it OtherUser.
ListenerOwner loopback_listener_owner_from(std::string_view tcp, std::string_view tcp6,
                                           std::uint16_t port, uid_t uid);

}  // namespace platform
