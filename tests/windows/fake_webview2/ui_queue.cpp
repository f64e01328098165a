/*
 * Runs tasks on the UI thread. post_to_ui() queues a task and posts a message, and a message-only
 * window's procedure takes one task per message, oldest first. start_ui_queue() must come first,
 * on the thread that pumps messages, because a window's messages go to the thread that created it.
 */
#include "tests/windows/fake_webview2/ui_queue.h"

#include <windows.h>

#include <deque>
#include <mutex>

namespace fake_webview2 {
namespace {

constexpr UINT kRun = WM_APP + 7;

std::mutex g_mutex;
std::deque<std::function<void()>> g_tasks;
HWND g_queue = nullptr;

HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&start_ui_queue), &module);
  return module;
}

LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRun) return DefWindowProcW(window, message, wparam, lparam);
  std::function<void()> task;
  {
    std::lock_guard lock(g_mutex);
    // A message that finds no task left is harmless.
    if (g_tasks.empty()) return 0;
    task = std::move(g_tasks.front());
    g_tasks.pop_front();
  }
  // Runs with the lock released, so a task may call post_to_ui() itself without deadlock.
  task();
  return 0;
}

}  // namespace

void start_ui_queue() {
  if (g_queue) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = queue_procedure;
  window_class.hInstance = this_module();
  window_class.lpszClassName = L"FakeWebView2.Queue";
  RegisterClassExW(&window_class);
  g_queue = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, window_class.hInstance, nullptr);
}

void post_to_ui(std::function<void()> task) {
  {
    std::lock_guard lock(g_mutex);
    g_tasks.push_back(std::move(task));
  }
  PostMessageW(g_queue, kRun, 0, 0);
}

}  // namespace fake_webview2
