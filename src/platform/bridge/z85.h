#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// ZeroMQ's base-85 text form (RFC 32/Z85): each group of four bytes, read as a
// big-endian number, becomes five characters, most significant digit first.
// The length must be a multiple of four, else none.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// The per-process key the bridge script carries: 16 bytes from the system's
// cryptographic generator, in Z85 (20 characters).
std::string make_invoke_key();

}  // namespace platform
