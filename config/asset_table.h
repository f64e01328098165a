#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "config/hashing/phf_hash.h"
#include "src/platform/asset_provider.h"

namespace velmo_quillanthorpe {

// One embedded file: its URL path and its bytes as one brotli stream.
struct AssetFile {
  std::string_view key;
  std::span<const std::uint8_t> stored;
};

enum class CspHashKind { Script, Style };

// A content-security-policy source entry ("'sha256-...'").
struct CspHashEntry {
  CspHashKind kind = CspHashKind::Script;
  std::string_view text;
};

// The hashes that apply to one page only.
struct PageCspHashes {
  std::string_view key;
  std::span<const CspHashEntry> hashes;
};

// A read-only perfect-hash map over constant data: every stored key sits in
// the slot its hash and displacement pair give.
template <typename Entry>
struct PerfectHashMap {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> slots;

  // The entry stored under exactly `key`, or null.
  const Entry* find(std::string_view key) const {
    if (slots.empty() || displacements.empty()) return nullptr;
    const PhfHashes hashes = phf_hash(hash_key, key);
    const Displacement& pair = displacements[hashes.g % displacements.size()];
    const Entry& entry = slots[phf_slot(hashes, pair, static_cast<std::uint32_t>(slots.size()))];
    return entry.key == key ? &entry : nullptr;
  }
};

// The embedded copy of the web interface: its files keyed by URL path, the
// hashes of its scripts sorted by text, and hashes per page.
struct AssetTable {
  PerfectHashMap<AssetFile> files;
  std::span<const CspHashEntry> csp_script_hashes;
  PerfectHashMap<PageCspHashes> page_hashes;
};

// The table the build embedded from the web folder (generated source).
AssetTable embedded_asset_table();

// Serves an AssetTable to the shell scheme. Every get decompresses again:
// nothing is cached.
class EmbeddedAssets final : public platform::AssetProvider {
 public:
  explicit EmbeddedAssets(const AssetTable& table) : m_table(table) {}

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override;
  std::vector<platform::CspHash> csp_hashes(std::string_view page_path) const override;

 private:
  AssetTable m_table;
};

}  // namespace velmo_quillanthorpe
