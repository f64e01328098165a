#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <thread>
#include <variant>

#include "src/platform/hand_over.h"
#include "src/platform/result.h"

namespace platform {

// How long a later launch waits for the running instance to take its message.
inline constexpr std::chrono::milliseconds kHandOverTimeout{10000};

// One instance per session and identifier. The first launch creates the named
// mutex "Local\<identifier>" and a hidden message window of the class
// "<identifier>.instance"; a later launch finds the mutex taken, finds that
// window and sends it its arguments and folder in one WM_COPYDATA message,
// waiting at most `timeout` (a hung instance does not hold it up longer).
// The mutex goes with the process that made it.
class SingleInstance {
 public:
  using Listener = std::function<void(HandOver)>;

  struct Primary {
    std::unique_ptr<SingleInstance> instance;
  };
  struct HandedOver {};

  // `on_hand_over` runs on the service's own thread for every later launch.
  static Result<std::variant<Primary, HandedOver>> acquire(
      std::string_view identifier, const HandOver& ours, Listener on_hand_over,
      std::chrono::milliseconds timeout = kHandOverTimeout);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Closes the window, ends the service's thread and gives up the mutex.
  void release();
  // After release: the mutex and the window again, unless another launch has
  // become the instance meanwhile (Refused).
  Result<void> take_back();

 private:
  SingleInstance(HANDLE mutex, std::wstring mutex_name, std::wstring window_class,
                 Listener listener);
  Result<void> start();
  void serve(std::promise<Result<void>>& ready);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HANDLE m_mutex;
  std::wstring m_mutex_name;
  std::wstring m_window_class;
  Listener m_listener;
  HWND m_window = nullptr;
  std::thread m_thread;
};

}  // namespace platform
