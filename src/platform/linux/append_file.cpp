/*
 * Appends bytes to a file, creating it with access for its owner alone if it is missing.
 */
#if defined(__linux__)

#include "src/platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "src/platform/linux/unique_fd.h"

namespace platform {

Result<void> append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.valid()) return fail(Error::Code::Io, path.string() + ": " + std::strerror(errno));
  ssize_t written;
  // Repeats only when a signal interrupted the call before it wrote anything.
  do {
    written = ::write(fd.get(), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  // After a partial write, the bytes already written stay in the file.
  if (written != static_cast<ssize_t>(bytes.size()))
    return fail(Error::Code::Io, path.string() + ": short write");
  return {};
}

}  // namespace platform

#endif
