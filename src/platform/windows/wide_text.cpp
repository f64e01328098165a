/*
 * Converts between UTF-8 and UTF-16 and builds readable system error messages on top. Each
 * conversion calls the Windows function twice, first for the size and then for the text. narrow
 * and narrow_exact share to_utf8 and differ in the flag that decides whether a lone surrogate is
 * replaced or refused.
 */
#include "src/platform/windows/wide_text.h"

#include <windows.h>

namespace platform::windows {
namespace {

std::optional<std::string> to_utf8(std::wstring_view text, DWORD flags) {
  // Windows reports a zero length as an error, which would turn valid empty text into none.
  if (text.empty()) return std::string();
  // Passing the length keeps embedded nulls and adds no terminator to the output.
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
  return out;
}

std::string narrow(std::wstring_view text) {
  return to_utf8(text, 0).value_or(std::string());
}

std::optional<std::string> narrow_exact(std::wstring_view text) {
  return to_utf8(text, WC_ERR_INVALID_CHARS);
}

std::string system_error_text(unsigned long code, const wchar_t* module) {
  wchar_t* buffer = nullptr;
  const DWORD from = module ? FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM
                            : FORMAT_MESSAGE_FROM_SYSTEM;
  // With ALLOCATE_BUFFER the system stores its own buffer's address through the cast pointer, and
  // LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 in place, as no
  // arguments are passed for them.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | from | FORMAT_MESSAGE_IGNORE_INSERTS,
                     module ? GetModuleHandleW(module) : nullptr, code, 0,
                     reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  // Reached when the code has no message or only blanks: 99999 would read "system error 99999".
  if (text.empty()) return "system error " + std::to_string(code);
  return narrow(text);
}

}  // namespace platform::windows
