#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/hashing/phf_hash.h"

namespace velmo_quillanthorpe::assets {

// A hash-and-displace perfect-hash layout over a set of distinct keys: the
// hash key, one displacement pair per bucket, and for each slot the index of
// the key placed there. Every key lands in a slot of its own.
struct PhfLayout {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slot_keys;
};

// Builds the layout, trying hash keys from a fixed sequence until every bucket
// finds a displacement, so the same keys always give the same layout. Throws
// std::invalid_argument for duplicate keys.
PhfLayout build_phf(const std::vector<std::string>& keys);

}  // namespace velmo_quillanthorpe::assets
