#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing_windows {

using namespace std::chrono_literals;

// A program started with an environment of its own, its standard error in a
// file; ended (if still running) when the object goes.
class Child {
 public:
  Child(const std::filesystem::path& program, const std::map<std::wstring, std::wstring>& changes,
        const std::filesystem::path& error_file);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return m_process != nullptr; }
  DWORD id() const { return m_id; }
  // Its exit code once it ended within `limit`; none when it still runs.
  std::optional<DWORD> wait(std::chrono::milliseconds limit);

 private:
  HANDLE m_process = nullptr;
  DWORD m_id = 0;
};

// Something listening on 127.0.0.1:`port` that takes connections and closes
// them, as the engine's port looks to a probe; it ends with the object.
class LoopbackListener {
 public:
  explicit LoopbackListener(unsigned short port);
  ~LoopbackListener();
  bool listening() const { return m_listening; }

 private:
  std::uintptr_t m_socket;
  bool m_listening = false;
  std::thread m_thread;
};

// The top-level window of class `window_class` (and title, when given) of
// process `process`, when there is one.
HWND window_of(DWORD process, const wchar_t* window_class, const wchar_t* title = nullptr);

// A message box the process shows.
struct ShownBox {
  HWND handle = nullptr;
  std::wstring title;
  std::wstring text;
};
std::optional<ShownBox> box_of(DWORD process);

// Waits until `done` holds or `limit` passes; the last answer of `done`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s);

}  // namespace platform::testing_windows
