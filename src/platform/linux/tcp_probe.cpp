#include "src/platform/linux/tcp_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "src/platform/linux/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kListenState = "0A";

// One 32-bit word of an address as the kernel prints it: the bytes in
// network order, read as a number of this machine's order.
std::optional<std::uint32_t> hex_word(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether a socket bound to this address (the table's hex form) takes
// connections to 127.0.0.1.
bool reaches_ipv4_loopback(std::string_view address) {
  const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
  if (address.size() == 8) {
    auto word = hex_word(address);
    return word && (*word == loopback || *word == htonl(INADDR_ANY));
  }
  if (address.size() != 32) return false;
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    auto word = hex_word(address.substr(i * 8, 8));
    if (!word) return false;
    words[i] = *word;
  }
  if (words[0] != 0 || words[1] != 0) return false;
  const bool any = words[2] == 0 && words[3] == 0;
  const bool mapped = words[2] == htonl(0xFFFF) && words[3] == loopback;
  return any || mapped;
}

// Adds what one table says about listeners on `port` to the two flags.
void scan_table(std::string_view table, std::uint16_t port, uid_t uid, bool& ours, bool& theirs) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> field{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
    if (field.size() < 8 || field[3] != kListenState) continue;
    const std::string& local = field[1];
    const std::size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    auto local_port = hex_word(std::string_view(local).substr(colon + 1));
    if (!local_port || *local_port != port) continue;
    if (!reaches_ipv4_loopback(std::string_view(local).substr(0, colon))) continue;
    std::uint32_t owner = 0;
    auto [end, ec] = std::from_chars(field[7].data(), field[7].data() + field[7].size(), owner);
    if (ec != std::errc() || end != field[7].data() + field[7].size()) continue;
    (owner == uid ? ours : theirs) = true;
  }
}

}  // namespace

std::string read_socket_table(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return {};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ListenerOwner loopback_listener_owner_from(std::string_view tcp, std::string_view tcp6,
                                           std::uint16_t port, uid_t uid) {
  bool ours = false;
  bool theirs = false;
  scan_table(tcp, port, uid, ours, theirs);
  scan_table(tcp6, port, uid, ours, theirs);
  if (theirs) return ListenerOwner::OtherUser;
  return ours ? ListenerOwner::ThisUser : ListenerOwner::Unknown;
}

bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout) {
  UniqueFd socket_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket_fd.valid()) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return true;
  if (errno != EINPROGRESS) return false;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd entry{socket_fd.get(), POLLOUT, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready > 0) break;
    if (ready == 0 || errno != EINTR) return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) < 0) return false;
  return error == 0;
}

}  // namespace platform
