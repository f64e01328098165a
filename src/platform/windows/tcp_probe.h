#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "src/platform/system.h"

namespace platform::windows {

// True when a TCP connection to 127.0.0.1:`port` completes within `timeout`:
// a non-blocking connect, one wait, and the socket closed at once.
bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout);

// Who listens where a connection to 127.0.0.1:`port` can arrive, from the
// system's TCP tables and the user of each listening process.
ListenerOwner loopback_listener_owner(std::uint16_t port);

// One row of the system's tables of listening sockets; an IPv4 address is
// kept in its IPv6 form ::ffff:a.b.c.d.
struct TcpListener {
  std::array<std::uint8_t, 16> address{};
  std::uint16_t port = 0;
  unsigned long pid = 0;  // 0: the table does not say
};

enum class ProcessUser { Ours, Theirs, Gone };

// The owner from the listeners at 127.0.0.1, 0.0.0.0, ::ffff:127.0.0.1 or ::
// on `port`: any of another user (or of a process we may not look into)
// makes it OtherUser; a row without a process is passed over.
ListenerOwner listener_owner_from(const std::vector<TcpListener>& listeners, std::uint16_t port,
                                  const std::function<ProcessUser(unsigned long)>& user_of);

}  // namespace platform::windows
