#include "tests/windows/support/helpers.h"

// wincrypt.h and tlhelp32.h need the types of windows.h.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
#include <wincrypt.h>
// clang-format on

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "src/platform/windows/single_instance.h"
#include "src/platform/windows/wide_text.h"

namespace platform::testing_windows {
namespace {

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::filesystem::path self() {
  return *make_system()->program_folder() / [] {
    wchar_t buffer[MAX_PATH];
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(buffer).filename();
  }();
}

// Adds the DER certificate to the machine's trusted roots.
bool trust_root(const std::string& der) {
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return false;
  const bool added = CertAddEncodedCertificateToStore(
      store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
      static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return added;
}

}  // namespace

ProcessCommand helper(std::vector<std::string> args) {
  args.insert(args.begin(), "--helper");
  return {.program = self(), .args = std::move(args), .environment = std::nullopt};
}

int run_helper(const std::vector<std::string>& args) {
  const std::string mode = args.empty() ? "" : args[0];
  // print <stdout> <stderr> <exit code>
  if (mode == "print" && args.size() == 4) {
    std::fwrite(args[1].data(), 1, args[1].size(), stdout);
    std::fwrite(args[2].data(), 1, args[2].size(), stderr);
    return std::stoi(args[3]);
  }
  // flood <bytes>: that many bytes on each stream, alternating in blocks, far
  // more than a pipe holds.
  if (mode == "flood" && args.size() == 2) {
    const std::string block(4096, 'x');
    for (long sent = 0, total = std::stol(args[1]); sent < total; sent += 4096) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      std::fwrite(block.data(), 1, block.size(), stderr);
    }
    return 0;
  }
  // words <file> <args...>: the arguments, one a line.
  if (mode == "words" && args.size() >= 2) {
    std::string text;
    for (std::size_t i = 2; i < args.size(); ++i) text += args[i] + "\n";
    write_file(utf8_path(args[1]), text);
    return 0;
  }
  // append <file> <line>: the line, added at the end of the file.
  if (mode == "append" && args.size() == 3) {
    std::ofstream(utf8_path(args[1]), std::ios::binary | std::ios::app) << args[2] + "\n";
    return 0;
  }
  // place <file> <text>: the text written beside the file, then renamed over
  // it, its folders made as needed.
  if (mode == "place" && args.size() == 3) {
    const std::filesystem::path file = utf8_path(args[1]);
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path beside = file;
    beside += ".tmp";
    write_file(beside, args[2]);
    std::filesystem::rename(beside, file);
    return 0;
  }
  // remove <path>: the path and all under it.
  if (mode == "remove" && args.size() == 2) {
    std::filesystem::remove_all(utf8_path(args[1]));
    return 0;
  }
  // env <name>: the variable's value, or "<unset>".
  if (mode == "env" && args.size() == 2) {
    auto value = make_system()->environment_variable(args[1]);
    std::printf("%s", value ? value->c_str() : "<unset>");
    return 0;
  }
  // detach <log> <marker>: starts "linger" detached and ends at once.
  if (mode == "detach" && args.size() == 3) {
    auto started = make_system()->start_detached(helper({"linger", args[2]}), utf8_path(args[1]));
    return started ? 0 : 2;
  }
  // linger <marker>: outlives whoever started it, then leaves the marker.
  if (mode == "linger" && args.size() == 2) {
    Sleep(700);
    std::printf("lingered\n");
    std::fflush(stdout);
    write_file(utf8_path(args[1]), "done");
    return 0;
  }
  // second <identifier> <args...>: a later launch; 0 when it handed over.
  if (mode == "second" && args.size() >= 2) {
    HandOver ours{{args.begin() + 2, args.end()}, path_text(std::filesystem::current_path())};
    auto acquired = SingleInstance::acquire(args[1], ours, [](HandOver) {});
    if (!acquired) return 2;
    return std::holds_alternative<SingleInstance::HandedOver>(*acquired) ? 0 : 3;
  }
  // desktop: waits until the desktop and its taskbar are up and a window can
  // be made on them, says "desktop ready", then stays on the desktop until it
  // is ended.
  if (mode == "desktop" && args.size() == 1) {
    // Each try on a thread of its own: a thread keeps the first desktop
    // handle it was given, even one that turned out not to work.
    const auto up = [] {
      if (!IsWindow(GetDesktopWindow()) || !FindWindowW(L"Shell_TrayWnd", nullptr)) return false;
      HWND probe = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
      if (probe) DestroyWindow(probe);
      return probe != nullptr;
    };
    for (int i = 0; i < 600; ++i, Sleep(100)) {
      bool ready = false;
      std::thread([&] { ready = up(); }).join();
      if (!ready) continue;
      std::printf("desktop ready\n");
      std::fflush(stdout);
      Sleep(INFINITE);
    }
    std::fprintf(stderr, "no desktop with a taskbar\n");
    return 2;
  }
  // trust-ca <DER file>: the test CA becomes a trusted root of the prefix.
  // WinHTTP takes a new root only in processes started after this one.
  if (mode == "trust-ca" && args.size() == 2) {
    if (trust_root(read_whole(utf8_path(args[1])))) return 0;
    std::fprintf(stderr, "could not add the test CA: %s\n",
                 windows::system_error_text(GetLastError()).c_str());
    return 2;
  }
  std::fprintf(stderr, "unknown helper mode\n");
  return 64;
}

std::string unique_name(std::string_view base) {
  static std::atomic<int> counter{0};
  return std::string(base) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

// A random name, and a folder that did not exist before: a process id alone
// repeats across the wine prefixes and namespaces of parallel runs.
TempFolder::TempFolder() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 16; ++attempt) {
    m_path = base / (unique_name("vq-windows-test") + "-" + std::to_string(random()));
    if (std::filesystem::create_directory(m_path)) return;
  }
  throw std::runtime_error("no new temporary folder under " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

void stop_programs_in(const std::filesystem::path& folder) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                    entry.th32ProcessID);
    if (!process) continue;
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, image, &size) &&
        std::wstring_view(image, size).starts_with(folder.wstring())) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

bool has_running_child() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry))
    found = entry.th32ParentProcessID == GetCurrentProcessId();
  CloseHandle(snapshot);
  return found;
}

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_text(const std::filesystem::path& path) {
  return windows::narrow(path.wstring());
}

}  // namespace platform::testing_windows
