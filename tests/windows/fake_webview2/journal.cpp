/*
 * Keeps the journal in memory and copies each line to a file when the environment names one. One
 * mutex guards the lines and stays held during the file write, so both have the same order.
 * Clearing empties the memory only; the file keeps its lines.
 */
#include "tests/windows/fake_webview2/journal.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace fake_webview2 {
namespace {

std::mutex g_mutex;
std::vector<std::wstring> g_lines;

// FAKE_WEBVIEW2_JOURNAL, as it is now.
std::wstring journal_file() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_JOURNAL", path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

std::string utf8(const std::wstring& text) {
  // The length is passed explicitly, so no terminator is counted, and the first call only
  // measures.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

void record(std::wstring line) {
  std::lock_guard lock(g_mutex);
  if (const std::wstring file = journal_file(); !file.empty()) {
    // Opened and closed for each line, so another process can read it at once.
    std::ofstream out(std::filesystem::path(file), std::ios::app | std::ios::binary);
    std::wstring flat = line;  // one line in the file
    // The search resumes at the replacement, which holds no line break itself. The copy in memory
    // keeps its breaks.
    for (auto at = flat.find(L'\n'); at != std::wstring::npos; at = flat.find(L'\n', at))
      flat.replace(at, 1, L"\\n");
    out << utf8(flat) << '\n';
  }
  g_lines.push_back(std::move(line));
}

std::vector<std::wstring> journal() {
  std::lock_guard lock(g_mutex);
  return g_lines;
}

void clear_journal() {
  std::lock_guard lock(g_mutex);
  g_lines.clear();
}

}  // namespace fake_webview2
