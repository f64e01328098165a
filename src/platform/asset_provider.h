#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A content-security-policy source entry, such as ("script", "'sha256-...'").
struct CspHash {
  std::string kind;
  std::string text;
};

// The files a shell scheme serves. Implemented by the build-time table of the
// embedded web interface; the shell only reads it.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;

  virtual void setup() {}
  // The file's uncompressed bytes; none for an unknown key. Keys are absolute
  // URL paths ("/index.html").
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every stored file as (key, compressed bytes), in table order.
  virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const = 0;
  // The script hashes that apply to a page.
  virtual std::vector<CspHash> csp_hashes(std::string_view page_path) const = 0;
};

}  // namespace platform
