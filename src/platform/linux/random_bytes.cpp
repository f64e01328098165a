/*
 * Fills a buffer from the kernel's generator with getrandom, going on after short or interrupted
 * reads and stopping the program on any other error.
 */
#include "src/platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

#include "src/platform/fatal.h"

namespace platform {

void fill_random_bytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal_stop("the system's random generator failed");
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace platform
