#include "src/main/capture_pause.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace velmo_quillanthorpe {
namespace {

// What the marker holds when the shell writes it: a pause without an end.
constexpr std::string_view kMarker = "{\"until\":null}\n";

// Creates or truncates the file and writes the marker in place; errors are
// ignored by the caller.
void write_marker(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string_view rest = kMarker;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

}  // namespace

std::filesystem::path capture_paused_path(const std::filesystem::path& root) {
  return root / ".quillanthorpe" / "capture_paused.json";
}

bool is_capture_paused(const std::filesystem::path& root) {
  struct stat metadata {};
  return ::stat(capture_paused_path(root).c_str(), &metadata) == 0;
}

CapturePause flip_capture_marker(const std::filesystem::path& root) {
  const std::filesystem::path path = capture_paused_path(root);
  if (is_capture_paused(root)) {
    // A file only: a folder in the marker's place stays, and capture with it.
    ::unlink(path.c_str());
    return CapturePause::Running;
  }
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  write_marker(path);
  return CapturePause::Paused;
}

}  // namespace velmo_quillanthorpe
