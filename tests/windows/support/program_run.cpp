#include "tests/windows/support/program_run.h"

#include <winsock2.h>

#include <functional>

namespace platform::testing_windows {
namespace {

// This process's environment with `changes` made (an empty value removes
// the variable), as a block for CreateProcessW, sorted as Windows keeps it.
std::wstring environment_block(const std::map<std::wstring, std::wstring>& changes) {
  std::map<std::wstring, std::wstring> variables;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    const auto equals = text.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    std::erase_if(variables, [&](const auto& entry) {
      return CompareStringOrdinal(entry.first.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
    if (!value.empty()) variables[name] = value;
  }
  std::wstring out;
  for (const auto& [name, value] : variables) out += name + L"=" + value + L'\0';
  out += L'\0';
  return out;
}

}  // namespace

Child::Child(const std::filesystem::path& program,
             const std::map<std::wstring, std::wstring>& changes,
             const std::filesystem::path& error_file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE error = CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error;
  startup.hStdOutput = error;
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  std::wstring environment = environment_block(changes);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_id = process.dwProcessId;
  }
  CloseHandle(error);
}

Child::~Child() {
  if (!m_process) return;
  if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(m_process, 9);
    WaitForSingleObject(m_process, INFINITE);
  }
  CloseHandle(m_process);
}

std::optional<DWORD> Child::wait(std::chrono::milliseconds limit) {
  if (!m_process ||
      WaitForSingleObject(m_process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(m_process, &code);
  return code;
}

LoopbackListener::LoopbackListener(unsigned short port) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  // Kept from the programs a test starts, or it would outlive the object in them.
  SOCKET listener =
      WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  m_socket = listener;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  m_listening = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(listener, 16) == 0;
  if (!m_listening) return;
  m_thread = std::thread([listener] {
    for (;;) {
      SOCKET accepted = accept(listener, nullptr, nullptr);
      if (accepted == INVALID_SOCKET) return;
      closesocket(accepted);
    }
  });
}

LoopbackListener::~LoopbackListener() {
  closesocket(static_cast<SOCKET>(m_socket));
  if (m_thread.joinable()) m_thread.join();
  WSACleanup();
}

HWND window_of(DWORD process, const wchar_t* window_class, const wchar_t* title) {
  struct Search {
    DWORD process;
    const wchar_t* window_class;
    const wchar_t* title;
    HWND found;
  } search{process, window_class, title, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[128] = L"";
        GetClassNameW(window, name, 128);
        wchar_t text[256] = L"";
        GetWindowTextW(window, text, 256);
        if (owner != search->process || std::wstring_view(name) != search->window_class ||
            (search->title && std::wstring_view(text) != search->title))
          return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<ShownBox> box_of(DWORD process) {
  HWND box = window_of(process, L"#32770");
  if (!box || !IsWindowVisible(box)) return std::nullopt;
  ShownBox shown{box};
  wchar_t text[1024] = L"";
  GetWindowTextW(box, text, 1024);
  shown.title = text;
  // A message box's text is its static control 0xFFFF.
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  shown.text = text;
  return shown;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(25ms);
  }
  return true;
}

}  // namespace platform::testing_windows
