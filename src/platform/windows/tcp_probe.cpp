#include "src/platform/windows/tcp_probe.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cstring>
#include <optional>
#include <vector>

#include "src/platform/windows/unique_handle.h"

namespace platform::windows {
namespace {

bool winsock_ready() {
  // A static local is initialised once, even with several threads calling, so WSAStartup runs a
  // single time and its outcome, good or bad, is kept for the life of the process.
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

// The system's table of listening sockets of one address family, with the
// process that owns each; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> listener_table(ULONG family) {
  std::vector<std::uint8_t> table;
  DWORD size = 0;
  // The first call has no buffer and only learns the size. The table can grow before the next
  // call, so up to three reads follow, each with the size last asked for.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD status = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE,
                                             family, TCP_TABLE_OWNER_PID_LISTENER, 0);
    if (status == NO_ERROR) return table;
    if (status != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    table.resize(size);
  }
  return std::nullopt;
}

// The user of a token as a SID in its own buffer.
std::optional<std::vector<std::uint8_t>> token_user(HANDLE token) {
  DWORD size = 0;
  // Expected to fail: it only fetches the size of the variable-length result.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> user(size);
  if (!GetTokenInformation(token, TokenUser, user.data(), size, &size)) return std::nullopt;
  // The SID pointer inside TOKEN_USER points into this same buffer. Keep the vector alive as long
  // as the SID is used, and do not use a copy of it after the original is gone.
  return user;
}

std::optional<std::vector<std::uint8_t>> process_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  // Closes the token on return.
  UniqueHandle owned(token);
  return token_user(token);
}

ProcessUser user_of_process(DWORD pid, PSID ours) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.valid())
    return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessUser::Gone : ProcessUser::Theirs;
  auto user = process_user(process.get());
  // A process whose user cannot be read is also taken as another user's, never as ours.
  if (!user) return ProcessUser::Theirs;
  const auto* theirs = reinterpret_cast<const TOKEN_USER*>(user->data());
  return EqualSid(theirs->User.Sid, ours) ? ProcessUser::Ours : ProcessUser::Theirs;
}

// Collects the listeners on every local address; listener_owner_from picks out the relevant ones.
// A table that cannot be read adds no entries.
std::vector<TcpListener> loopback_listeners() {
  std::vector<TcpListener> listeners;
  if (auto table = listener_table(AF_INET)) {
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table->data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      TcpListener listener;
      listener.address[10] = listener.address[11] = 0xFF;
      std::memcpy(listener.address.data() + 12, &rows->table[i].dwLocalAddr, 4);
      // The low 16 bits hold the port in network order: 8080 (0x1F90) reads as 0x901F here and
      // ntohs swaps it back.
      listener.port = ntohs(static_cast<u_short>(rows->table[i].dwLocalPort));
      listener.pid = rows->table[i].dwOwningPid;
      listeners.push_back(listener);
    }
  }
  if (auto table = listener_table(AF_INET6)) {
    const auto* rows = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table->data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      TcpListener listener;
      std::memcpy(listener.address.data(), rows->table[i].ucLocalAddr, 16);
      listener.port = ntohs(static_cast<u_short>(rows->table[i].dwLocalPort));
      listener.pid = rows->table[i].dwOwningPid;
      listeners.push_back(listener);
    }
  }
  return listeners;
}

}  // namespace

// Works only on its arguments: the list can come from anywhere, and user_of is asked just for
// entries that match the port and address.
ListenerOwner listener_owner_from(const std::vector<TcpListener>& listeners, std::uint16_t port,
                                  const std::function<ProcessUser(unsigned long)>& user_of) {
  static constexpr std::array<std::uint8_t, 16> kAny{};
  static constexpr std::array<std::uint8_t, 16> kMappedAny{0, 0, 0, 0, 0,    0,
                                                           0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr std::array<std::uint8_t, 16> kMappedLoopback{0, 0, 0,    0,    0,   0, 0, 0,
                                                                0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  bool ours = false;
  bool theirs = false;
  for (const auto& listener : listeners) {
    if (listener.port != port || listener.pid == 0) continue;
    if (listener.address != kAny && listener.address != kMappedAny &&
        listener.address != kMappedLoopback)
      continue;
    switch (user_of(listener.pid)) {
      case ProcessUser::Ours:
        ours = true;
        break;
      case ProcessUser::Theirs:
        theirs = true;
        break;
      case ProcessUser::Gone:
        break;
    }
  }
  // One listener of another user outweighs any number of ours. Unknown means that no match was
  // found or that the matching processes were gone.
  if (theirs) return ListenerOwner::OtherUser;
  return ours ? ListenerOwner::ThisUser : ListenerOwner::Unknown;
}

ListenerOwner loopback_listener_owner(std::uint16_t port) {
  auto own = process_user(GetCurrentProcess());
  if (!own) return ListenerOwner::Unknown;
  // `ours` points into `own`, which therefore has to outlive the lookup below.
  PSID ours = reinterpret_cast<const TOKEN_USER*>(own->data())->User.Sid;
  return listener_owner_from(loopback_listeners(), port,
                             [ours](unsigned long pid) { return user_of_process(pid, ours); });
}

bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout) {
  if (!winsock_ready()) return false;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  // Closes the socket on each of the returns that follow.
  struct Closer {
    SOCKET s;
    ~Closer() { ::closesocket(s); }
  } closer{s};
  // A blocking connect could outlast `timeout`; in this mode it returns at once and select does
  // the waiting.
  u_long non_blocking = 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return false;

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  // WSAEWOULDBLOCK means that the attempt is under way; any other error is final.
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;

  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  // 1500 ms is 1500000 microseconds, split into 1 second and 500000 microseconds.
  timeval wait{static_cast<long>(micros / 1000000), static_cast<long>(micros % 1000000)};
  // Winsock ignores the first argument. 0 means that the time ran out, and a negative result is an
  // error. The sets are overwritten with the sockets that are ready.
  if (::select(0, nullptr, &writable, &failed, &wait) <= 0) return false;
  // Winsock reports a failed connect, such as a refused one, in the exception set and not as
  // writable.
  if (FD_ISSET(s, &failed)) return false;
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
    return false;
  return error == 0 && FD_ISSET(s, &writable);
}

}  // namespace platform::windows
