#include "config/hashing/siphash.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/hashing/phf_hash.h"
#include "fixtures/siphash13_128_vectors.h"

namespace velmo_quillanthorpe {
namespace {

std::uint64_t le64(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

// Vectors from fixtures/siphash13_vectors.py, an independent implementation
// checked against the published SipHash-2-4 vectors and CPython's SipHash-1-3.
TEST(SipHash13, MatchesReferenceVectorsForEveryMessageLength) {
  const std::uint64_t k0 = 0x0706050403020100ULL;
  const std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
  std::vector<std::uint8_t> message;
  for (std::size_t n = 0; n < 64; ++n) {
    const Hash128 expected{le64(kSipHash13Vectors128[n]), le64(kSipHash13Vectors128[n] + 8)};
    EXPECT_EQ(siphash13_128(k0, k1, message), expected) << "message length " << n;
    message.push_back(static_cast<std::uint8_t>(n));
  }
}

TEST(PhfHash, HashesLengthPrefixedKeyAndSplitsTheResult) {
  for (const PhfVector& v : kPhfVectors) {
    const PhfHashes h = phf_hash(v.hash_key, v.key);
    EXPECT_EQ(h.g, v.g) << v.key;
    EXPECT_EQ(h.f1, v.f1) << v.key;
    EXPECT_EQ(h.f2, v.f2) << v.key;
  }
}

TEST(PhfSlot, WrapsModulo32BitsBeforeTakingTheSlot) {
  // 0xffffffff * 2 + 1 + 3 wraps to 2 (mod 2^32), slot 2. Without the
  // wrap the sum 0x200000002 would give slot 10.
  const PhfHashes hashes{0, 0xffffffffu, 1};
  EXPECT_EQ(phf_slot(hashes, Displacement{2, 3}, 22), 2u);
}

}  // namespace
}  // namespace velmo_quillanthorpe
