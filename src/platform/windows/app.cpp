#include "src/platform/windows/app.h"

#include <objbase.h>

#include <cstdio>
#include <future>

#include "src/platform/fatal.h"
#include "src/platform/windows/message_box.h"
#include "src/platform/windows/shell_open.h"
#include "src/platform/windows/web_window.h"
#include "src/platform/windows/wide_text.h"
#include "src/platform/windows/window_class.h"

namespace platform {
namespace {

constexpr unsigned kWorkerThreads = 4;
constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kDispatchClass[] = L"VelmoQuillanthorpe.Dispatch";

std::filesystem::path running_program() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return {};
    if (got < buffer.size()) return buffer.substr(0, got);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

WindowsApp::WindowsApp(AppSpec spec, AppContext context, std::vector<std::string> args)
    : App(std::move(context)),
      m_spec(std::move(spec)),
      m_args(std::move(args)),
      m_main_thread(std::this_thread::get_id()),
      m_pool(kWorkerThreads) {
  m_com_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (auto registered = windows::register_window_class(kDispatchClass, dispatch_procedure);
      !registered)
    fatal_stop(registered.error().message);
  m_dispatcher = CreateWindowExW(0, kDispatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!m_dispatcher) {
    fatal_stop("the main thread's message window could not be made: " +
               windows::system_error_text(GetLastError()));
  }
  SetWindowLongPtrW(m_dispatcher, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowsApp::~WindowsApp() {
  cleanup_before_exit();
  // Windows go before the message window and COM they rely on.
  m_windows.clear();
  SetWindowLongPtrW(m_dispatcher, GWLP_USERDATA, 0);
  DestroyWindow(m_dispatcher);
  if (m_com_initialised) CoUninitialize();
}

void WindowsApp::set_single_instance(std::unique_ptr<SingleInstance> instance) {
  std::lock_guard lock(m_single_instance_mutex);
  m_single_instance = std::move(instance);
}

Result<std::shared_ptr<Window>> WindowsApp::create_window(const WindowOptions& options) {
  Result<std::shared_ptr<Window>> made = fail(Error::Code::Internal, "the window was not created");
  run_on_main_and_wait([&] {
    if (get_window(options.label)) {
      made = fail(Error::Code::InvalidInput,
                  "a window with the label `" + options.label + "` already exists");
      return;
    }
    auto window = WindowsWebWindow::create(*this, options);
    if (!window) {
      made = window.error();
      return;
    }
    m_windows.push_back(*window);
    made = std::shared_ptr<Window>(*window);
  });
  return made;
}

std::shared_ptr<Window> WindowsApp::get_window(std::string_view label) {
  std::shared_ptr<Window> found;
  run_on_main_and_wait([&] {
    for (const auto& window : m_windows) {
      if (window->alive() && window->label() == label) found = window;
    }
  });
  return found;
}

std::vector<std::shared_ptr<Window>> WindowsApp::windows() {
  std::vector<std::shared_ptr<Window>> open;
  run_on_main_and_wait([&] {
    for (const auto& window : m_windows)
      if (window->alive()) open.push_back(window);
  });
  return open;
}

DialogAnswer WindowsApp::show_message(const MessageDialog& dialog) {
  DialogAnswer answer = DialogAnswer::Cancel;
  // The box's own loop runs the main thread's messages and tasks meanwhile.
  run_on_main_and_wait([&] {
    HWND owner = nullptr;
    for (const auto& window : m_windows) {
      if (window->alive() && !dialog.parent_window.empty() &&
          window->label() == dialog.parent_window)
        owner = window->handle();
    }
    answer = windows::run_message_box(dialog, owner);
  });
  return answer;
}

void WindowsApp::bring_dialogs_forward() {
  run_on_main_and_wait(windows::bring_message_boxes_forward);
}

Result<void> WindowsApp::open_url(std::string_view url) {
  Result<void> opened;
  run_on_main_and_wait([&] { opened = windows::open_address(url); });
  return opened;
}

void WindowsApp::exit(int code) {
  if (!m_exit_requested.exchange(true)) m_exit_code = code;
  run_on_main_thread([] { PostQuitMessage(0); });
}

void WindowsApp::restart() {
  cleanup_before_exit();
  const std::filesystem::path program = running_program();
  std::wstring command_line = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    fatal_stop("the program could not start again: " + windows::system_error_text(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::fflush(nullptr);
  std::exit(0);
}

void WindowsApp::cleanup_before_exit() {
  std::lock_guard lock(m_single_instance_mutex);
  if (m_single_instance) m_single_instance->release();
}

void WindowsApp::resume_after_cleanup() {
  std::lock_guard lock(m_single_instance_mutex);
  if (!m_single_instance) return;
  // When another launch took the lock meanwhile, that one is the instance
  // now; this one goes on without answering later launches.
  if (auto taken = m_single_instance->take_back(); !taken)
    std::fprintf(stderr, "the single-instance lock could not be taken back: %s\n",
                 taken.error().message.c_str());
}

void WindowsApp::spawn(std::function<void()> task) {
  m_pool.spawn(std::move(task));
}

void WindowsApp::run_on_main_thread(std::function<void()> task) {
  {
    std::lock_guard lock(m_tasks_mutex);
    m_tasks.push_back(std::move(task));
  }
  PostMessageW(m_dispatcher, kRunTask, 0, 0);
}

void WindowsApp::run_queued_task() {
  std::function<void()> task;
  {
    std::lock_guard lock(m_tasks_mutex);
    if (m_tasks.empty()) return;
    task = std::move(m_tasks.front());
    m_tasks.pop_front();
  }
  task();
}

LRESULT CALLBACK WindowsApp::dispatch_procedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  auto* app = reinterpret_cast<WindowsApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (app && message == kRunTask) {
    app->run_queued_task();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

Result<std::filesystem::path> WindowsApp::resource_dir() const {
  const std::filesystem::path program = running_program();
  if (program.empty()) return fail(Error::Code::NotFound, "the program's own path is unknown");
  return program.parent_path();
}

void WindowsApp::run() {
  int code = run_loop();
  cleanup_before_exit();
  std::fflush(nullptr);
  std::exit(code);
}

int WindowsApp::run_loop() {
  run_on_main_thread([this] {
    if (!m_spec.setup) return;
    if (auto done = m_spec.setup(*this); !done) {
      fatal_stop("Failed to setup app: " + done.error().message);
    }
  });
  if (!m_exit_requested) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return m_exit_code;
}

bool WindowsApp::pump_until(const std::function<bool()>& done) {
  MSG message;
  while (!done()) {
    if (m_exit_requested) return false;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The outer loop must see the end too.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void WindowsApp::window_destroyed() {
  for (const auto& window : m_windows) {
    if (window->alive()) return;
  }
  exit(0);
}

void WindowsApp::run_on_main_and_wait(const std::function<void()>& task) {
  if (on_main_thread()) {
    task();
    return;
  }
  std::promise<void> done;
  run_on_main_thread([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace platform
