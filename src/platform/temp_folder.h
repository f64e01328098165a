#pragma once

#include <filesystem>

#include "src/platform/result.h"

namespace platform {

// A new private folder under the system's temporary folder, removed with
// everything in it when the object goes, unless it was kept.
class TempFolder {
 public:
  static Result<TempFolder> create(const std::string& prefix);

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return m_path; }
  // Leaves the folder in place, for files that outlive this process.
  void keep() { m_path.clear(); }

 private:
  explicit TempFolder(std::filesystem::path path) : m_path(std::move(path)) {}
  std::filesystem::path m_path;
};

}  // namespace platform
