#pragma once

#include <cstdint>
#include <span>

namespace velmo_quillanthorpe {

// A 128-bit SipHash result: `low` is the first output word, `high` the second.
struct Hash128 {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// SipHash-1-3 (one compression round, three finalization rounds) with its
// 128-bit output, keyed with (k0, k1). Written by hand: no Debian library offers
// the 1-3 variant with the 128-bit output.
Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

}  // namespace velmo_quillanthorpe
