#include "src/platform/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace platform {

void fatal_stop(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Other threads (the event loop's workers, the web process's glue) may hold
  // locks that static destructors would need, so no clean-up runs.
  _exit(101);
}

}  // namespace platform
