#include "src/platform/temp_folder.h"

#include <random>

namespace platform {

Result<TempFolder> TempFolder::create(const std::string& prefix) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) return fail(Error::Code::Io, ec.message());
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto path = base / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(path, ec)) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      return TempFolder(path);
    }
    if (ec) return fail(Error::Code::Io, ec.message());
  }
  return fail(Error::Code::Io, "could not create a temporary folder");
}

TempFolder::TempFolder(TempFolder&& other) noexcept : m_path(std::move(other.m_path)) {
  other.m_path.clear();
}

TempFolder::~TempFolder() {
  if (m_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

}  // namespace platform
