/*
 * Gives code under test its assets from a map the test fills; a lookup copies the bytes out, while
 * listing and CSP hashes come back empty.
 */
#pragma once

#include <map>
#include <string>

#include "src/platform/asset_provider.h"

namespace test_support {

// Files served by key, uncompressed: a stand-in for the embedded table.
class MapAssets final : public platform::AssetProvider {
 public:
  explicit MapAssets(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    // The map's keys are std::string, so the view is copied into one; a key must match exactly.
    auto it = m_files.find(std::string(key));
    if (it == m_files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
    return {};
  }
  std::vector<platform::CspHash> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string> m_files;
};

}  // namespace test_support
