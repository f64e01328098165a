// The runtime lookup's real sources: the process environment, the registry
// (the machine's 32-bit view first, where EdgeUpdate writes) and the disk.
#include <windows.h>

#include <cstring>

#include "src/platform/windows/webview2_runtime.h"

namespace platform::windows {
namespace {

// `view` picks the 32-bit or 64-bit registry view, or 0 for the default. A missing key, a failed
// read and a type other than text or DWORD all come back as none.
std::optional<std::wstring> read_value(HKEY root, const std::wstring& key,
                                       const std::wstring& value, REGSAM view) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::wstring> text;
  // The first query only learns the size in bytes. If the value grows before the second, that one
  // fails and the result is none.
  if (RegQueryValueExW(opened, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // The extra character leaves room when the byte count is odd: 5 bytes give 3 characters, not
    // 2.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(opened, value.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS) {
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Stored text may or may not include its terminator, so the length is cut to the bytes
        // read and trailing nulls are dropped.
        buffer.resize(size / sizeof(wchar_t));
        while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
        text = std::move(buffer);
      } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        // A DWORD of 1 becomes "1", the same text find_runtime compares the channel preference
        // with.
        DWORD number = 0;
        std::memcpy(&number, buffer.data(), sizeof number);
        text = std::to_wstring(number);
      }
    }
  }
  RegCloseKey(opened);
  return text;
}

class WindowsRuntimeSources final : public RuntimeSources {
 public:
  std::optional<std::wstring> environment(const std::wstring& name) const override {
    // This size counts the terminator, so 0 is an unset variable and 1 an empty one.
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size <= 1) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    // On success the count leaves out the terminator: "abc" gives size 4, then got 3. A count of
    // `size` or more means the variable grew in between.
    if (got == 0 || got >= size) return std::nullopt;
    value.resize(got);
    return value;
  }

  std::optional<std::wstring> registry(Hive hive, const std::wstring& key,
                                       const std::wstring& value) const override {
    if (hive == Hive::User) return read_value(HKEY_CURRENT_USER, key, value, 0);
    // The 64-bit view is read only when this one yields none; an empty text found here is still
    // returned.
    if (auto found = read_value(HKEY_LOCAL_MACHINE, key, value, KEY_WOW64_32KEY)) return found;
    return read_value(HKEY_LOCAL_MACHINE, key, value, KEY_WOW64_64KEY);
  }

  bool file_exists(const std::filesystem::path& path) const override {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A directory with the DLL's name does not count as the file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::filesystem::path program_path() const override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got =
          GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (got == 0) return {};
      // A full buffer means the path was cut off, so only a shorter count is accepted; otherwise
      // the buffer doubles, from 260 to 520 characters and on.
      if (got < buffer.size()) return buffer.substr(0, got);
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

std::unique_ptr<RuntimeSources> make_runtime_sources() {
  return std::make_unique<WindowsRuntimeSources>();
}

}  // namespace platform::windows
