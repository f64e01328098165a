#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "src/platform/hand_over.h"
#include "src/platform/result.h"

namespace platform {

// The folder that holds the lock and the socket: $XDG_RUNTIME_DIR when it is
// a private folder of ours, else /tmp/<identifier>-<uid> (made private).
Result<std::filesystem::path> single_instance_folder(std::string_view identifier);

// This launch as a later one hands it over: its arguments and current folder.
HandOver this_launch(std::vector<std::string> args);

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

  // The lock and the listening socket of a first launch, served by nothing yet.
  struct Claim {
    int lock_fd = -1;
    int listen_fd = -1;
    std::filesystem::path lock_path;
    std::filesystem::path socket_path;
  };

  // Takes the lock and starts listening, or hands over to the running
  // instance; no thread is started. Cheap enough for a launcher to run before
  // the GUI libraries are loaded.
  static Result<std::variant<Claim, HandedOver>> claim(const std::filesystem::path& folder,
                                                       std::string_view identifier,
                                                       const HandOver& ours);
  // Serves a claim: `on_hand_over` runs on the service's own thread for every
  // later launch; peers of another user are refused.
  static Result<std::unique_ptr<SingleInstance>> serve(Claim claim, Listener on_hand_over);
  // claim, then serve.
  static Result<std::variant<Primary, HandedOver>> acquire(const std::filesystem::path& folder,
                                                           std::string_view identifier,
                                                           const HandOver& ours,
                                                           Listener on_hand_over);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Stops listening, removes the socket and gives up the lock.
  void release();
  // After release: takes the lock again and listens as before. Fails when
  // another launch has taken it meanwhile.
  Result<void> take_back();

  // A claim made by a launcher that then starts the program itself: the two
  // descriptors stay open across exec, named by one environment variable.
  static Result<void> pass_on_exec(const Claim& claim);
  // Takes such a claim of this folder's lock and socket (the variable is
  // removed, the descriptors close on exec again); none when there is none or
  // it does not hold them.
  static std::optional<Claim> take_passed(const std::filesystem::path& folder,
                                          std::string_view identifier);

 private:
  SingleInstance(std::filesystem::path lock_path, std::filesystem::path socket_path,
                 Listener listener);
  // Listens on the socket while holding `lock_fd` (closed on failure).
  Result<void> serve_with(int lock_fd);
  // Serves `listen_fd` on the service's thread while holding `lock_fd` (both
  // closed on failure).
  Result<void> start(int lock_fd, int listen_fd);
  void serve_loop();

  int m_lock_fd = -1;
  int m_listen_fd = -1;
  int m_wake_read = -1;
  int m_wake_write = -1;
  std::filesystem::path m_lock_path;
  std::filesystem::path m_socket_path;
  Listener m_listener;
  std::thread m_thread;
};

}  // namespace platform
