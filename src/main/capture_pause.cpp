#include "src/main/capture_pause.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace velmo_quillanthorpe {
namespace {

// What the marker holds when the shell writes it: a pause without an end.
constexpr std::string_view kMarker = "{\"until\":null}\n";

}  // namespace

std::filesystem::path capture_paused_path(const std::filesystem::path& root) {
  return root / ".quillanthorpe" / "capture_paused.json";
}

bool is_capture_paused(const std::filesystem::path& root) {
  std::error_code error;
  const auto status = std::filesystem::status(capture_paused_path(root), error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

void flip_capture_marker(const std::filesystem::path& root) {
  const std::filesystem::path path = capture_paused_path(root);
  std::error_code ignored;
  if (is_capture_paused(root)) {
    // A file only: a folder in the marker's place stays, and capture with it.
    if (!std::filesystem::is_directory(path, ignored)) std::filesystem::remove(path, ignored);
    return;
  }
  std::filesystem::create_directories(path.parent_path(), ignored);
  // Written in place; a file that cannot be opened or written is left as it is.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(kMarker.data(), kMarker.size());
}

}  // namespace velmo_quillanthorpe
