/*
 * Computes a keyed 128-bit hash by feeding little-endian 8-byte words through a four-word state,
 * then drawing two output words from it in turn.
 */
#include "config/hashing/siphash.h"

#include <bit>

namespace velmo_quillanthorpe {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }

  std::uint64_t finish_word() {
    for (int i = 0; i < 3; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// Takes at most 8 bytes; missing high bytes stay zero.
std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  return word;
}

}  // namespace

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;  // the 128-bit form

  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) s.compress(load_le(data.data() + at, 8));
  // Always present, even with no bytes left over. Eleven bytes give one whole word, then three
  // bytes with 11 in the top byte.
  const std::uint64_t last =
      load_le(data.data() + whole, data.size() - whole) | (std::uint64_t{data.size() & 0xff} << 56);
  s.compress(last);

  s.v2 ^= 0xee;
  Hash128 out;
  out.low = s.finish_word();
  // Continues from the state the first word left, so `low` must be drawn before `high`.
  s.v1 ^= 0xdd;
  out.high = s.finish_word();
  return out;
}

}  // namespace velmo_quillanthorpe
