#include "src/main/update_log.h"

#include <string>

#include "config/product.h"
#include "src/platform/append_file.h"

namespace velmo_quillanthorpe {
namespace {

// The update log lies in the folder named by the product name, with its
// space: not the folder that holds the engine's log (kProgramFolderName).
constexpr std::string_view kUpdateLogFolder = kProductName;

}  // namespace

std::optional<std::filesystem::path> update_log_path(const platform::System& system) {
  // LOCALAPPDATA is taken as the system holds it, valid Unicode or not; only
  // when it is unset does the platform's folder stand in.
  std::optional<std::filesystem::path> base = system.environment_bytes("LOCALAPPDATA");
  if (!base) base = system.known_folder(platform::KnownFolder::LocalAppData);
  if (!base) return std::nullopt;
  return *base / kUpdateLogFolder / "update.log";
}

void append_update_log(const platform::System& system, std::string_view message,
                       std::chrono::system_clock::time_point now) {
  auto path = update_log_path(system);
  if (!path) return;
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  auto size = std::filesystem::file_size(*path, ec);
  if (!ec && size >= kUpdateLogDeleteAt) std::filesystem::remove(*path, ec);

  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  std::string line = std::to_string(seconds < 0 ? 0 : seconds);
  line += ' ';
  line += message;
  line += '\n';
  (void)platform::append_to_file(*path, line);
}

}  // namespace velmo_quillanthorpe
