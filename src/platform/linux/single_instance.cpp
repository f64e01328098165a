/*
 * Lets one process per folder and identifier hold an exclusive flock, while later launches send it
 * their arguments over a Unix socket. claim either wins the lock and listens, or hands its launch
 * over; serve then runs a thread that polls the socket and a wake pipe. Only the lock's holder
 * replaces the socket file, so the lock is taken before the bind and dropped last. pass_on_exec
 * and take_passed carry a claim across an exec through an environment variable. After release,
 * take_back can claim the lock again with the same paths and listener.
 */
#include "src/platform/linux/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// 1048576 bytes; serve_loop closes a connection that sends more, without an "ok" and without
// calling the listener.
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kHandOverTimeoutSeconds = 10;

Error io_error(std::string what) {
  return fail(Error::Code::Io, std::move(what) + ": " + std::strerror(errno));
}

// lstat does not follow links, so a symlink to a private folder fails too. No group or other
// permission may be set: 0700 passes, 0750 fails because 0750 & 077 is 050.
bool is_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The path must fit together with its ending null: sun_path has 108 bytes on Linux, so 107
// characters pass and 108 are refused.
Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) {
    return fail(Error::Code::InvalidInput, "the single-instance socket path is too long");
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool peer_is_us(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

// The limit holds for each send or recv call, not for the whole exchange, so a peer that keeps
// sending a little can take longer.
void set_timeouts(int fd) {
  timeval timeout{kHandOverTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

bool write_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE, which by default
    // ends the process; with it, send just fails.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the peer shuts its side, up to `limit` bytes.
std::optional<std::string> read_to_end(int fd, std::size_t limit) {
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    // A time-out from set_timeouts also ends here, and what was read so far is dropped.
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    // Checked after the append: exactly `limit` bytes are accepted, and the string never grows
    // more than one buffer past it.
    if (data.size() > limit) return std::nullopt;
  }
}

// Sends our launch to the running instance. A listener of another user is
// never told anything.
Result<void> hand_over_to(const sockaddr_un& address, const HandOver& ours) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return io_error("socket");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return io_error("connect");
  }
  if (!peer_is_us(fd)) {
    return fail(Error::Code::Refused, "the single-instance socket belongs to another user");
  }
  set_timeouts(fd);
  // The shutdown after the message is the end mark that the listener's read_to_end waits for; with
  // our side left open, both would wait until a time-out.
  if (!write_all(fd, encode_hand_over(ours))) return io_error("send");
  ::shutdown(fd, SHUT_WR);
  read_to_end(fd, 16);  // the listener's "ok", or the time-out
  return {};
}

}  // namespace

// Prefers XDG_RUNTIME_DIR when it is absolute and private. Otherwise it uses a folder in /tmp
// named after the identifier and the user id: "app" and user 1000 give /tmp/app-1000.
Result<std::filesystem::path> single_instance_folder(std::string_view identifier) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::filesystem::path folder(runtime);
    if (folder.is_absolute() && is_private_folder(folder)) return folder;
  }
  std::filesystem::path folder =
      std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return io_error("mkdir");
  // EEXIST is accepted above because an earlier run may have made the folder, but in the shared
  // /tmp so may another user; hence the check of owner and mode.
  if (!is_private_folder(folder)) {
    return fail(Error::Code::Refused, folder.string() + " is not a private folder of this user");
  }
  return folder;
}

namespace {

// Binds and listens on `socket_path` for the holder of `lock_fd`, replacing
// whatever socket an ended instance left there; closes `lock_fd` on failure.
Result<int> listen_for(int lock_fd, const std::filesystem::path& socket_path) {
  auto address = socket_address(socket_path);
  if (!address) {
    ::close(lock_fd);
    return address.error();
  }
  ::unlink(socket_path.c_str());
  // bind fails while a file has this name, so the old socket is unlinked first. Holding the lock
  // keeps that from removing a running instance's socket.
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0 ||
      ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::listen(listen_fd, 8) != 0) {
    Error error = io_error("listen on " + socket_path.string());
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return error;
  }
  return listen_fd;
}

}  // namespace

Result<std::variant<SingleInstance::Claim, SingleInstance::HandedOver>> SingleInstance::claim(
    const std::filesystem::path& folder, std::string_view identifier, const HandOver& ours) {
  std::filesystem::path lock_path = folder / (std::string(identifier) + ".lock");
  std::filesystem::path socket_path = folder / (std::string(identifier) + ".sock");
  // Checked before anything is opened, so a path that is too long leaves no lock file behind.
  auto address = socket_address(socket_path);
  if (!address) return address.error();

  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return io_error("open " + lock_path.string());

  // The kernel drops this lock when the last descriptor of the open file closes, so a lock file
  // left by an ended process does not block the next start.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    if (errno != EWOULDBLOCK) return io_error("flock");
    // The running instance may still be starting its listener: try a while.
    for (int attempt = 0; attempt < 40; ++attempt) {
      // Up to 40 tries with pauses of 50 ms, about 2 seconds in all. Refused ends them at once,
      // since another user's listener will not change by waiting.
      auto sent = hand_over_to(*address, ours);
      if (sent) break;
      if (sent.error().code == Error::Code::Refused) return sent.error();
      ::usleep(50 * 1000);
    }
    return std::variant<Claim, HandedOver>(HandedOver{});
  }

  auto listen_fd = listen_for(lock_fd, socket_path);
  if (!listen_fd) return listen_fd.error();
  return std::variant<Claim, HandedOver>(
      Claim{lock_fd, *listen_fd, std::move(lock_path), std::move(socket_path)});
}

// Takes over the claim's descriptors: start stores them, or closes both when it fails.
// on_hand_over runs on the serving thread and may be called before this returns.
Result<std::unique_ptr<SingleInstance>> SingleInstance::serve(Claim claim, Listener on_hand_over) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance(
      std::move(claim.lock_path), std::move(claim.socket_path), std::move(on_hand_over)));
  if (auto started = instance->start(claim.lock_fd, claim.listen_fd); !started) {
    return started.error();
  }
  return instance;
}

// Does claim and serve in one call; a caller that must pass the claim through an exec uses the two
// steps itself.
Result<std::variant<SingleInstance::Primary, SingleInstance::HandedOver>> SingleInstance::acquire(
    const std::filesystem::path& folder, std::string_view identifier, const HandOver& ours,
    Listener on_hand_over) {
  auto claimed = claim(folder, identifier, ours);
  if (!claimed) return claimed.error();
  if (std::holds_alternative<HandedOver>(*claimed)) {
    return std::variant<Primary, HandedOver>(HandedOver{});
  }
  auto served = serve(std::move(std::get<Claim>(*claimed)), std::move(on_hand_over));
  if (!served) return served.error();
  return std::variant<Primary, HandedOver>(Primary{std::move(*served)});
}

SingleInstance::SingleInstance(std::filesystem::path lock_path, std::filesystem::path socket_path,
                               Listener listener)
    : m_lock_path(std::move(lock_path)),
      m_socket_path(std::move(socket_path)),
      m_listener(std::move(listener)) {}

// Takes over `lock_fd`, which must already hold the lock; listen_for or start closes it on
// failure.
Result<void> SingleInstance::serve_with(int lock_fd) {
  auto listen_fd = listen_for(lock_fd, m_socket_path);
  if (!listen_fd) return listen_fd.error();
  return start(lock_fd, *listen_fd);
}

Result<void> SingleInstance::start(int lock_fd, int listen_fd) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    Error error = io_error("pipe");
    ::close(listen_fd);
    ::close(lock_fd);
    return error;
  }
  // Set before the thread starts, because serve_loop reads the descriptors without a mutex. A lock
  // descriptor of 0 or more also marks the instance as active for release and take_back.
  m_lock_fd = lock_fd;
  m_listen_fd = listen_fd;
  m_wake_read = wake[0];
  m_wake_write = wake[1];
  m_thread = std::thread([this] { serve_loop(); });
  return {};
}

// Does nothing while the lock is still held. When another process has it, the result is Refused
// and no launch is handed over.
Result<void> SingleInstance::take_back() {
  if (m_lock_fd >= 0) return {};
  int lock_fd = ::open(m_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return io_error("open " + m_lock_path.string());
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    Error error = errno == EWOULDBLOCK
                      ? fail(Error::Code::Refused, "another instance holds the lock now")
                      : io_error("flock");
    ::close(lock_fd);
    return error;
  }
  return serve_with(lock_fd);
}

namespace {

constexpr const char* kPassedClaim = "VQ_SINGLE_INSTANCE_FDS";

bool set_close_on_exec(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC)) == 0;
}

// Whether `fd` is open on the file at `path` itself.
bool is_open_on(int fd, const std::filesystem::path& path) {
  // Device and inode together identify one file. lstat keeps a symlink at the path from matching
  // the file it points to.
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Whether `fd` is a listening socket bound to `path`.
bool listens_on(int fd, const std::filesystem::path& path) {
  // getsockname gives the name the socket was bound to, and SO_ACCEPTCONN is nonzero only after
  // listen.
  sockaddr_un bound{};
  socklen_t size = sizeof(bound);
  int listening = 0;
  socklen_t flag_size = sizeof(listening);
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) == 0 &&
         bound.sun_family == AF_UNIX && path.native() == bound.sun_path &&
         ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && listening;
}

}  // namespace

// Both descriptors keep their numbers across the exec, and the flock stays with the open file.
// Lock 5 and socket 6 are passed as "5,6".
Result<void> SingleInstance::pass_on_exec(const Claim& claim) {
  if (!set_close_on_exec(claim.lock_fd, false) || !set_close_on_exec(claim.listen_fd, false)) {
    return io_error("fcntl");
  }
  std::string value = std::to_string(claim.lock_fd) + "," + std::to_string(claim.listen_fd);
  if (::setenv(kPassedClaim, value.c_str(), 1) != 0) return io_error("setenv");
  return {};
}

std::optional<SingleInstance::Claim> SingleInstance::take_passed(
    const std::filesystem::path& folder, std::string_view identifier) {
  const char* value = std::getenv(kPassedClaim);
  if (!value) return std::nullopt;
  int lock_fd = -1;
  int listen_fd = -1;
  char end = 0;
  // The extra %c catches trailing text: "5,6" gives 2, "5,6x" gives 3 and "5" gives 1, so only the
  // first is accepted. The parse comes before unsetenv because `value` points into the
  // environment.
  bool parsed = std::sscanf(value, "%d,%d%c", &lock_fd, &listen_fd, &end) == 2;
  ::unsetenv(kPassedClaim);
  Claim claim{lock_fd, listen_fd, folder / (std::string(identifier) + ".lock"),
              folder / (std::string(identifier) + ".sock")};
  // The numbers alone prove nothing, as they could name any open file here, so each descriptor is
  // matched against this folder's lock file and socket.
  if (!parsed || lock_fd < 0 || listen_fd < 0 || lock_fd == listen_fd ||
      !is_open_on(lock_fd, claim.lock_path) || !listens_on(listen_fd, claim.socket_path)) {
    return std::nullopt;
  }
  // Still ours: a lock held elsewhere would make this flock fail.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  // Set again so that programs started later do not inherit the descriptors and keep the lock held
  // after this process ends.
  set_close_on_exec(lock_fd, true);
  set_close_on_exec(listen_fd, true);
  return claim;
}

HandOver this_launch(std::vector<std::string> args) {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    // ERANGE means the buffer is too small, so it doubles from 4096 to 8192 and on. Any other
    // error, such as a deleted working folder, gives an empty folder.
    if (errno != ERANGE) return {std::move(args), {}};
    buffer.resize(buffer.size() * 2);
  }
  return {std::move(args), buffer.data()};
}

SingleInstance::~SingleInstance() {
  release();
}

// Safe to repeat: a second call returns at once. The socket file goes while the lock is still
// held, since a new holder could already have bound its own there. It must not run inside the
// listener, because a thread cannot join itself.
void SingleInstance::release() {
  if (m_lock_fd < 0) return;
  char byte = 0;
  // The byte wakes the poll in serve_loop, which otherwise waits without a time limit.
  [[maybe_unused]] ssize_t written = ::write(m_wake_write, &byte, 1);
  if (m_thread.joinable()) m_thread.join();
  ::unlink(m_socket_path.c_str());
  ::close(m_listen_fd);
  ::close(m_wake_read);
  ::close(m_wake_write);
  ::close(m_lock_fd);
  m_lock_fd = -1;
}

// Handles one connection at a time, so a slow sender or listener call delays the launches queued
// behind it.
void SingleInstance::serve_loop() {
  for (;;) {
    pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_wake_read, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the socket, so that waiting connections do not hold up release.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::optional<HandOver> hand_over;
    if (peer_is_us(fd)) {
      set_timeouts(fd);
      if (auto text = read_to_end(fd, kMaxMessage)) hand_over = decode_hand_over(*text);
      if (hand_over) write_all(fd, "ok");
    }
    ::close(fd);
    // Called after the connection is closed, so the launching process does not wait for the
    // listener's work.
    if (hand_over) m_listener(std::move(*hand_over));
  }
}

}  // namespace platform
