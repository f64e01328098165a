#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/windows/fake_webview2/hooks.h"

namespace platform::testing_windows {

using namespace std::chrono_literals;

// The fake WebView2 runtime's folder, as a Windows path.
std::wstring fake_runtime_folder();

// The fake runtime's hooks. The runtime is loaded by the shell's own loader,
// which lets it go at once: they are there only because the runtime keeps
// itself loaded, as a real one does.
class FakeRuntime {
 public:
  // Fails the test when no environment was made yet.
  static FakeRuntime attach();
  // Forgets what the runtime recorded so far, when it is loaded.
  static void clear_journal_if_loaded();

  std::wstring journal() const;
  void clear_journal() const;
  // The journal's lines that start with `prefix`.
  std::vector<std::wstring> lines(std::wstring_view prefix) const;

  FakeNavigate navigate = nullptr;
  FakeNewWindow new_window = nullptr;
  FakePostMessage post_message = nullptr;
  FakePostFrameMessage post_frame_message = nullptr;
  FakeRequest request = nullptr;
  FakePermission permission = nullptr;
  FakeDownload download = nullptr;
  FakeEndDownload end_download = nullptr;

 private:
  FakeJournal m_journal = nullptr;
  FakeClearJournal m_clear = nullptr;
};

// Runs this thread's message loop until `done` holds, looking again after
// every message and every few milliseconds (for what other threads change);
// false when `limit` passed first (it only stops a test that would hang).
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s);

}  // namespace platform::testing_windows
