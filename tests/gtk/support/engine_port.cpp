#include "gtk/support/engine_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace test_support {

EnginePortTurn::EnginePortTurn(bool shared_network) {
  if (!shared_network) return;
  m_fd = ::open("/tmp/velmo-quillanthorpe-engine-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
}

EnginePortTurn::~EnginePortTurn() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace test_support
