/*
 * Hashes the bytes with libsodium and wraps the base64 digest in the quoted form a policy expects.
 */
#include "config/hashing/csp_hash.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace velmo_quillanthorpe {

std::string csp_sha256_source(std::span<const std::uint8_t> bytes) {
  if (sodium_init() < 0) std::abort();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length includes the closing NUL, so the text can be read as a C string.
  std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, kVariant)> text{};
  sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(), kVariant);
  return "'sha256-" + std::string(text.data()) + "'";
}

}  // namespace velmo_quillanthorpe
