#pragma once

#include <cstdint>
#include <string_view>

namespace velmo_quillanthorpe {

// One displacement pair of a hash-and-displace perfect-hash map.
struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// The three numbers a key hashes to: g picks the displacement pair, f1 and f2
// place the key with it.
struct PhfHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

// SipHash-1-3-128 keyed (0, hash_key) over the key's length as a little-endian
// u64 followed by its bytes.
PhfHashes phf_hash(std::uint64_t hash_key, std::string_view key);

// The slot of a key with the pair it picked; `slots` is not zero.
inline std::uint32_t phf_slot(const PhfHashes& hashes, const Displacement& pair,
                              std::uint32_t slots) {
  const std::uint32_t mixed = pair.d2 + hashes.f1 * pair.d1 + hashes.f2;  // wraps mod 2^32
  return mixed % slots;
}

}  // namespace velmo_quillanthorpe
