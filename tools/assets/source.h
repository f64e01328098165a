#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/hashing/phf_hash.h"
#include "tools/assets/files.h"

namespace velmo_quillanthorpe::assets {

// The embedded-file table of a web folder, ready to be written out.
struct EmbeddedTable {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  std::vector<WebFile> slots;              // key and compressed bytes, in slot order
  std::vector<std::string> script_hashes;  // sorted CSP source texts
};

// Compresses every file, lays out the perfect-hash map and hashes the scripts.
EmbeddedTable build_embedded_table(const std::vector<WebFile>& files);

// A C++ source file defining `embedded_asset_table()` over constant data.
std::string render_embedded_table(const EmbeddedTable& table);

}  // namespace velmo_quillanthorpe::assets
