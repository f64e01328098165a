/*
 * Hashes a length-prefixed copy of the key once and cuts the result into the three numbers for
 * slot lookup.
 */
#include "config/hashing/phf_hash.h"

#include <vector>

#include "config/hashing/siphash.h"

namespace velmo_quillanthorpe {

PhfHashes phf_hash(std::uint64_t hash_key, std::string_view key) {
  std::vector<std::uint8_t> message(8 + key.size());
  const std::uint64_t length = key.size();
  for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(length >> (8 * i));
  for (std::size_t i = 0; i < key.size(); ++i) message[8 + i] = static_cast<std::uint8_t>(key[i]);
  const Hash128 hash = siphash13_128(0, hash_key, message);
  // The upper half of `high` is dropped; g and f1 share `low`.
  return {static_cast<std::uint32_t>(hash.low >> 32), static_cast<std::uint32_t>(hash.low),
          static_cast<std::uint32_t>(hash.high)};
}

}  // namespace velmo_quillanthorpe
