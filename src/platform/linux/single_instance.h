#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "src/platform/result.h"

namespace platform {

// What a later launch hands to the running instance.
struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

// The folder that holds the lock and the socket: $XDG_RUNTIME_DIR when it is
// a private folder of ours, else /tmp/<identifier>-<uid> (made private).
Result<std::filesystem::path> single_instance_folder(std::string_view identifier);

// One instance per user and identifier. The first launch holds an exclusive
// lock on "<identifier>.lock" for its lifetime and listens on the Unix socket
// "<identifier>.sock"; a later launch finds the lock taken, connects, checks
// that the listener is the same user, sends its arguments and folder and is
// told it may end. The lock goes with the process, so a socket left behind
// by a crash is simply replaced.
class SingleInstance {
 public:
  using Listener = std::function<void(HandOver)>;

  struct Primary {
    std::unique_ptr<SingleInstance> instance;
  };
  struct HandedOver {};

  // `on_hand_over` runs on the service's own thread for every later launch;
  // peers of another user are refused.
  static Result<std::variant<Primary, HandedOver>> acquire(const std::filesystem::path& folder,
                                                           std::string_view identifier,
                                                           const HandOver& ours,
                                                           Listener on_hand_over);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Stops listening, removes the socket and gives up the lock.
  void release();

 private:
  SingleInstance(int lock_fd, int listen_fd, int wake_read, int wake_write,
                 std::filesystem::path socket_path, Listener listener);
  void serve();

  int m_lock_fd;
  int m_listen_fd;
  int m_wake_read;
  int m_wake_write;
  std::filesystem::path m_socket_path;
  Listener m_listener;
  std::thread m_thread;
};

}  // namespace platform
