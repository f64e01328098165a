/*
 * Appends bytes to a file, creating it when absent, and reports failures as Io errors that begin
 * with the path.
 */
#include "src/platform/append_file.h"

#include <windows.h>

#include "src/platform/windows/unique_handle.h"
#include "src/platform/windows/wide_text.h"

namespace platform {

Result<void> append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  // Append access without general write access puts the data at the file's current end, so no seek
  // is needed. OPEN_ALWAYS keeps existing content.
  windows::UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string name = windows::narrow(path.wstring());
  if (!file.valid())
    return fail(Error::Code::Io, name + ": " + windows::system_error_text(GetLastError()));
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Bytes written before a failure stay in the file.
  if (!ok || written != bytes.size()) return fail(Error::Code::Io, name + ": short write");
  return {};
}

}  // namespace platform
