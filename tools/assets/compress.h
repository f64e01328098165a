#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmo_quillanthorpe::assets {

// The whole of `bytes` as one brotli stream at the best quality. Throws
// std::runtime_error when the encoder fails.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace velmo_quillanthorpe::assets
