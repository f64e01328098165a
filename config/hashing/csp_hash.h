#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmo_quillanthorpe {

// The content-security-policy source form of a script's digest:
// "'sha256-" + standard base64 of SHA-256(bytes) + "'".
std::string csp_sha256_source(std::span<const std::uint8_t> bytes);

}  // namespace velmo_quillanthorpe
