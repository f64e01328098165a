// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "src/platform/random_bytes.h"

#include "src/platform/fatal.h"

namespace platform {

// A failure ends in fatal_stop, so callers get no result to check. The null algorithm handle is
// valid only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG.
void fill_random_bytes(std::span<std::uint8_t> bytes) {
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    fatal_stop("the system's random generator failed");
}

}  // namespace platform
