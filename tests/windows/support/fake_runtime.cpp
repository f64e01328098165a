#include "tests/windows/support/fake_runtime.h"

#include <gtest/gtest.h>

namespace platform::testing_windows {
namespace {

template <typename Hook>
Hook hook(HMODULE module, const char* name) {
  return reinterpret_cast<Hook>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring fake_runtime_folder() {
  const std::filesystem::path folder(VQ_FAKE_WEBVIEW2_FOLDER);
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::wstring(full, n) : folder.wstring();
}

FakeRuntime FakeRuntime::attach() {
  FakeRuntime runtime;
  HMODULE module = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
  EXPECT_TRUE(module) << "the fake runtime is not loaded";
  if (!module) return runtime;
  runtime.m_journal = hook<FakeJournal>(module, "fake_webview2_journal");
  runtime.m_clear = hook<FakeClearJournal>(module, "fake_webview2_clear_journal");
  runtime.navigate = hook<FakeNavigate>(module, "fake_webview2_navigate");
  runtime.new_window = hook<FakeNewWindow>(module, "fake_webview2_new_window");
  runtime.post_message = hook<FakePostMessage>(module, "fake_webview2_post_message");
  runtime.post_frame_message =
      hook<FakePostFrameMessage>(module, "fake_webview2_post_frame_message");
  runtime.request = hook<FakeRequest>(module, "fake_webview2_request");
  runtime.permission = hook<FakePermission>(module, "fake_webview2_permission");
  runtime.download = hook<FakeDownload>(module, "fake_webview2_download");
  runtime.end_download = hook<FakeEndDownload>(module, "fake_webview2_end_download");
  return runtime;
}

void FakeRuntime::clear_journal_if_loaded() {
  if (HMODULE module = GetModuleHandleW(L"EmbeddedBrowserWebView.dll"))
    hook<FakeClearJournal>(module, "fake_webview2_clear_journal")();
}

std::wstring FakeRuntime::journal() const {
  if (!m_journal) return {};
  std::wstring text(static_cast<std::size_t>(m_journal(nullptr, 0)), L'\0');
  m_journal(text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

void FakeRuntime::clear_journal() const {
  if (m_clear) m_clear();
}

std::vector<std::wstring> FakeRuntime::lines(std::wstring_view prefix) const {
  std::vector<std::wstring> found;
  const std::wstring text = journal();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find(L'\x1e', at);
    std::wstring line = text.substr(at, end - at);
    if (line.starts_with(prefix)) found.push_back(std::move(line));
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  return found;
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  MSG message;
  while (!done()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= 0ms) return false;
    // Woken by a message, or soon, for what another thread changes.
    const auto round = std::min<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(left), 20ms);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(round.count()), QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

}  // namespace platform::testing_windows
