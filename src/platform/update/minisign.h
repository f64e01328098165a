#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "src/platform/result.h"

namespace platform {

// Checks `data` against a minisign signature. Both texts are the base64 form of
// the whole minisign file: the public-key file (comment line and key line) and
// the signature file (untrusted comment, signature, trusted comment, global
// signature). Accepts the legacy "Ed" and the prehashed "ED" (BLAKE2b-512)
// algorithms; the key id must match and the trusted comment's signature must
// hold. Failures carry Error::Code::Signature.
Result<void> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                             std::span<const std::uint8_t> data);

}  // namespace platform
