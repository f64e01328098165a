/*
 * Lets one process act as the running instance and passes later launches on to it. acquire decides
 * by whether the named mutex already existed: the first launch gets an object whose own thread
 * makes a message-only window and pumps its messages, and any other launch looks for that window
 * and sends its data there. start waits on a promise until the thread reports, so its success
 * means that the window exists. A non-null m_mutex marks the object as active; release clears it
 * last, and take_back acts only when it is null.
 */
#include "src/platform/windows/single_instance.h"

#include "src/platform/windows/wide_text.h"

namespace platform {
namespace {

using windows::system_error_text;
using windows::widen;

// Marks our copy-data messages; any other kind is refused.
constexpr ULONG_PTR kHandOverMessage = 0x56514831;  // "VQH1"
// An inclusive limit in bytes, 1 << 20 = 1048576, checked by the receiver before it copies
// anything.
constexpr DWORD kMaxMessage = 1 << 20;

Error last_error(const std::string& what) {
  return fail(Error::Code::Io, what + ": " + system_error_text(GetLastError()));
}

std::wstring class_name(std::string_view identifier) {
  return widen(identifier) + L".instance";
}

// Sends our launch to the running instance's window; false when the window
// is not there (yet).
bool hand_over_to(const std::wstring& window_class, const HandOver& ours,
                  std::chrono::milliseconds timeout) {
  // A message-only window is found only by searching under HWND_MESSAGE. The null title matches
  // any title.
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, window_class.c_str(), nullptr);
  if (!window) return false;
  // The running instance brings its window forward; a program in the
  // background may do so only when the launch in front (this one) lets it.
  DWORD running = 0;
  GetWindowThreadProcessId(window, &running);
  AllowSetForegroundWindow(running);
  const std::string message = encode_hand_over(ours);
  // The structure only points at the bytes, so `message` has to live until the send returns.
  COPYDATASTRUCT data{kHandOverMessage, static_cast<DWORD>(message.size()),
                      const_cast<char*>(message.data())};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      static_cast<UINT>(timeout.count()), &answer);
  return true;  // taken, refused or timed out: this launch is done either way
}

}  // namespace

Result<std::variant<SingleInstance::Primary, SingleInstance::HandedOver>> SingleInstance::acquire(
    std::string_view identifier, const HandOver& ours, Listener on_hand_over,
    std::chrono::milliseconds timeout) {
  const std::wstring mutex_name = L"Local\\" + widen(identifier);
  // FALSE leaves the mutex unowned: nobody ever waits on it, its mere existence is the lock.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  if (!mutex) return last_error("CreateMutexW");
  const std::wstring window_class = class_name(identifier);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // A handle kept here would keep the mutex alive after the running instance has ended.
    CloseHandle(mutex);
    // The running instance may still be making its window: try a while.
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (hand_over_to(window_class, ours, timeout)) break;
      // The pauses add up to at most 40 * 50 ms = 2 seconds.
      Sleep(50);
    }
    return std::variant<Primary, HandedOver>(HandedOver{});
  }
  std::unique_ptr<SingleInstance> instance(
      new SingleInstance(mutex, mutex_name, window_class, std::move(on_hand_over)));
  // On failure start has already given up the mutex, so the destructor of `instance` finds nothing
  // left to release.
  if (auto started = instance->start(); !started) return started.error();
  return std::variant<Primary, HandedOver>(Primary{std::move(instance)});
}

SingleInstance::SingleInstance(HANDLE mutex, std::wstring mutex_name, std::wstring window_class,
                               Listener listener)
    : m_mutex(mutex),
      m_mutex_name(std::move(mutex_name)),
      m_window_class(std::move(window_class)),
      m_listener(std::move(listener)) {}

SingleInstance::~SingleInstance() {
  release();
}

Result<void> SingleInstance::start() {
  std::promise<Result<void>> ready;
  auto started = ready.get_future();
  m_thread = std::thread([this, &ready] { serve(ready); });
  auto result = started.get();
  if (!result) {
    // serve returns right after reporting a failure, so this join is short. release then finds no
    // window to close and only gives up the mutex.
    m_thread.join();
    release();
  }
  return result;
}

// Succeeds at once while the mutex is still held. If start fails, the mutex is released again and
// a later call can retry.
Result<void> SingleInstance::take_back() {
  if (m_mutex) return {};
  HANDLE mutex = CreateMutexW(nullptr, FALSE, m_mutex_name.c_str());
  if (!mutex) return last_error("CreateMutexW");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return fail(Error::Code::Refused, "another instance holds the lock now");
  }
  m_mutex = mutex;
  return start();
}

void SingleInstance::release() {
  if (!m_mutex) return;
  // Only the thread that made a window can destroy it, so the request is posted. WM_CLOSE leads to
  // DestroyWindow, WM_DESTROY and PostQuitMessage; GetMessageW then returns 0 and the thread ends,
  // which lets the join return.
  if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
  if (m_thread.joinable()) m_thread.join();
  m_window = nullptr;
  // The mutex goes after the window: otherwise a new launch could become the instance while the
  // old window could still be found.
  CloseHandle(m_mutex);
  m_mutex = nullptr;
}

void SingleInstance::serve(std::promise<Result<void>>& ready) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = module;
  window_class.lpszClassName = m_window_class.c_str();
  // The class stays registered when its window is destroyed, so a start through take_back meets it
  // again; that is no error.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ready.set_value(last_error("RegisterClassExW"));
    return;
  }
  m_window = CreateWindowExW(0, m_window_class.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             module, this);
  if (!m_window) {
    ready.set_value(last_error("CreateWindowExW"));
    return;
  }
  // m_window is set before this, so start's thread sees it once the future is ready.
  ready.set_value({});
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

LRESULT CALLBACK SingleInstance::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  // `this` from CreateWindowExW arrives here and is kept with the window for later messages. The
  // message still goes on to DefWindowProcW, whose answer lets the creation continue.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (!self || !data || data->dwData != kHandOverMessage || data->cbData > kMaxMessage)
        return FALSE;
      // lpData is valid only while the message is being handled, so the bytes are copied and
      // decoded before the reply.
      auto hand_over =
          decode_hand_over(std::string(static_cast<const char*>(data->lpData), data->cbData));
      if (!hand_over) return FALSE;
      // The later launch may end now; the listener runs after.
      ReplyMessage(TRUE);
      // Runs on the thread that pumps the messages: further hand-overs wait until the listener
      // returns.
      self->m_listener(std::move(*hand_over));
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace platform
