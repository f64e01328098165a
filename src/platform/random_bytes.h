#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Fills `bytes` from the system's cryptographic random generator; a failure
// of the generator is a fatal stop.
void fill_random_bytes(std::span<std::uint8_t> bytes);

}  // namespace platform
